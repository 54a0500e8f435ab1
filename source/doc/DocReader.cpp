// Reader of Word 97-2003 binary documents ([MS-DOC]): the main text as paragraphs.
//
// Supported:
//   - Word 97, 2000, XP, 2003 and 2007+ ".doc" files (nFib 0x00C0 and later), in an OLE2 container
//     with the WordDocument stream and the "0Table"/"1Table" stream the FIB names.
//   - The piece table (CLX; Prc entries skipped), 8-bit pieces with the Windows-1252 mapping of
//     [MS-DOC] FcCompressed and UTF-16 pieces, fast-saved files whose text is out of order.
//   - The main text only (ccpText): headers, footers, comments and text boxes are not paragraphs.
//   - Paragraphs end at paragraph marks (13), at table cell marks (7) and at section marks (12 at
//     the end of a section, [MS-DOC] PlcfSed; it stays in the text as 12); the row-end mark of a
//     table row (7, or 13 in a nested table) is no paragraph of its own: it holds no text.
//   - Style names, lists and per-character bold, italic, small caps and underline from the
//     property side (source/doc/props); the Prm of each piece applied on top, to its characters
//     and to the paragraph whose mark it holds.
//   - Fields: results shown, instructions hidden, nested to any depth, also across paragraphs;
//     phonetic guides (EQ \o without a result) show their base text.
//     HYPERLINK fields give links with their address ("#bookmark" appended for \l) and the
//     display text per paragraph.
//   - Footnotes and endnotes: at the reference mark, the note's text (its paragraphs joined by a
//     blank, blanks and tabs around it trimmed) and its number in document order among the notes
//     of its kind. The reference mark stays in the text as one character (code 2 for an automatic
//     number, the custom mark otherwise), so that the note's offset names it and a converter can
//     replace it.
//   - Special characters: 1 (inline picture or object) stays; 8 (the anchor of a floating drawing,
//     which is not part of the text flow) is dropped;
//     11 line break, 12 page/section break, 31 optional hyphen, 9 tab stay; 14 column break
//     reads as 12; 30 non-breaking hyphen as U+2011; field marks, annotation marks and other
//     control characters are dropped. Hidden (fVanish) text is dropped, paragraph marks stay.
//   - Word 6.0 and Word 95 files go to source/doc/word6, which shares the text side below.
// Not supported:
//   - Files older than Word 6.0, encrypted or obfuscated files ("is password-protected").
//   - Text of headers, footers, comments and text boxes; revision marks (all text is read as it
//     is stored, deleted revisions included); symbol fonts (sprmCSymbol) read as the stored "(".
#include "source/doc/DocReader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Bytes.h"
#include "base/Utf8.h"
#include "source/SourceError.h"
#include "source/doc/Fib.h"
#include "source/doc/Fields.h"
#include "source/doc/PieceTable.h"
#include "source/doc/PropertySource.h"
#include "source/doc/props/Formatting.h"
#include "source/doc/word6/Word6Reader.h"
#include "source/ole/CompoundFile.h"

namespace tagloom::doc {

namespace {

constexpr char16_t kParagraphMark = 13;
constexpr char16_t kCellMark = 7;
constexpr char16_t kSectionMark = 12;
constexpr char16_t kFieldBegin = 0x13;
constexpr char16_t kFieldSeparator = 0x14;
constexpr char16_t kFieldEnd = 0x15;
constexpr std::uint32_t kNoCp = 0xFFFFFFFFu;
constexpr std::size_t kMaxInstructionLength = 4096;  // code units kept of a field instruction
// Word nests fields some twenty levels deep; a file with far more is damaged, and the bound keeps
// the work per paragraph bounded.
constexpr std::size_t kMaxFieldDepth = 1000;

// The property side of a Word 97-2003 file, with the style names looked up once each.
class Properties final : public PropertySource {
public:
    Properties(const Fib& fib, std::span<const std::uint8_t> wordDocument,
               std::span<const std::uint8_t> table, const std::string& displayName)
        : formatting_(fib, wordDocument, table, displayName) {}

    const std::string& styleName(std::uint16_t istd) override {
        auto found = styleNames_.find(istd);
        if (found != styleNames_.end()) return found->second;
        return styleNames_.emplace(istd, formatting_.styleName(istd)).first->second;
    }

    ParagraphProps paragraphAt(std::uint32_t fcMark) const override {
        return formatting_.paragraphAt(fcMark);
    }

    void charRuns(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t istd,
                  std::vector<CharRun>& out) const override {
        formatting_.charRuns(fcStart, fcEnd, istd, out);
    }

    void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                  ParagraphProps& props) const override {
        formatting_.applyPrm(prm, clx, props);
    }

    void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                  CharProps& props) const override {
        formatting_.applyPrm(prm, clx, props);
    }

private:
    Formatting formatting_;
    std::unordered_map<std::uint16_t, std::string> styleNames_;
};

// A footnote or endnote: its reference mark in the main text and its text in the subdocument.
struct Note {
    bool endnote = false;
    std::uint32_t cpRef = 0;
    std::uint32_t cpTextStart = 0, cpTextEnd = 0;
};

// A run of characters with one set of properties, in CPs.
struct CpRun {
    std::uint32_t cpStart, cpEnd;
    CharProps props;
};

// One open field: 0x13 seen, 0x15 not yet.
struct OpenField {
    bool inInstruction = true;  // before 0x14
    std::u16string instruction;
    std::optional<std::string> linkAddress;  // set at 0x14 for a visible HYPERLINK field
    std::int64_t linkStart = 0;              // code points, in the current paragraph
    std::size_t linkStartByte = 0;
};

bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The character as the document's text shows it, or nullopt when it is not shown.
std::optional<char32_t> shownCharacter(char16_t c) {
    switch (c) {
        case 1:  // inline picture or OLE object
            return U'\x01';
        case 9:
        case 11:
        case 12:
        case 31:
            return c;
        case 14:  // column break
            return U'\x0C';
        case 30:  // non-breaking hyphen
            return U'\u2011';
        default:
            if (c < 0x20) return std::nullopt;  // field marks, note and annotation marks, ...
            return c;
    }
}

// The character shown at text[cp], with a surrogate pair read whole (cp is then left on its
// second half); nullopt when the character is not shown.
std::optional<char32_t> shownAt(const std::u16string& text, std::uint32_t& cp, std::uint32_t end) {
    const char16_t c = text[cp];
    if (isHighSurrogate(c) && cp + 1 < end && isLowSurrogate(text[cp + 1])) {
        ++cp;
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
               (static_cast<char32_t>(text[cp]) - 0xDC00);
    }
    return shownCharacter(c);
}

// Reads the PLCs of one kind of note; refs in the main text, texts in the subdocument at cpBase.
void readNotes(std::span<const std::uint8_t> table, std::uint32_t fcRef, std::uint32_t lcbRef,
               std::uint32_t fcTxt, std::uint32_t lcbTxt, std::uint32_t cpBase,
               std::uint32_t cpLength, std::uint32_t ccpText, const std::string& what,
               const std::string& displayName, std::vector<Note>& notes) {
    if (lcbRef == 0) return;
    auto fail = [&](const std::string& reason) { throw SourceError(displayName, reason); };
    // [MS-DOC] PlcffndRef / PlcfendRef: n + 1 CPs, then n FRDs of 2 bytes.
    if (!fitsIn(fcRef, lcbRef, table.size()) || lcbRef < 4 || (lcbRef - 4) % 6 != 0)
        fail("the " + what + " reference table is damaged");
    const std::size_t count = (lcbRef - 4) / 6;
    // [MS-DOC] PlcffndTxt / PlcfendTxt: the CPs where the note texts start, and one more.
    std::size_t textCps = 0;
    if (lcbTxt != 0) {
        if (!fitsIn(fcTxt, lcbTxt, table.size()) || lcbTxt % 4 != 0)
            fail("the " + what + " text table is damaged");
        textCps = lcbTxt / 4;
    }
    // Each character of the subdocument belongs to one note at most: a range that goes back
    // over text an earlier note has (damage, or a file crafted to have one text read over
    // and over) starts where the earlier one ended. So the texts together are read once.
    std::uint32_t readUpTo = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Note note;
        note.endnote = what == "endnote";
        note.cpRef = readU32(table, fcRef + i * 4);
        if (note.cpRef >= ccpText) continue;
        if (i + 1 < textCps) {
            const std::uint32_t start =
                std::max(std::min(readU32(table, fcTxt + i * 4), cpLength), readUpTo);
            const std::uint32_t end =
                std::max(std::min(readU32(table, fcTxt + (i + 1) * 4), cpLength), start);
            note.cpTextStart = cpBase + start;
            note.cpTextEnd = cpBase + end;
            readUpTo = end;
        } else {
            note.cpTextStart = note.cpTextEnd = cpBase;
        }
        notes.push_back(note);
    }
}

class MainTextBuilder {
public:
    MainTextBuilder(const Fib& fib, const PieceTable& pieces, const std::u16string& text,
                    PropertySource& properties, StoredDocument& document, std::string displayName)
        : fib_(fib),
          pieces_(pieces),
          text_(text),
          properties_(properties),
          document_(document),
          displayName_(std::move(displayName)) {}

    void readNotes(std::vector<Note> notes) {
        std::stable_sort(notes.begin(), notes.end(),
                         [](const Note& a, const Note& b) { return a.cpRef < b.cpRef; });
        notes.erase(std::unique(notes.begin(), notes.end(),
                                [](const Note& a, const Note& b) { return a.cpRef == b.cpRef; }),
                    notes.end());
        notes_ = std::move(notes);
    }

    void build() {
        const auto cpEnd = static_cast<std::uint32_t>(
            std::min<std::size_t>(static_cast<std::uint32_t>(fib_.ccpText), text_.size()));
        std::uint32_t cp = 0;
        std::size_t section = 0;
        while (cp < cpEnd) {
            while (section < sectionMarks_.size() && sectionMarks_[section] < cp) ++section;
            const std::uint32_t scanEnd =
                section < sectionMarks_.size() ? std::min(sectionMarks_[section], cpEnd) : cpEnd;
            std::uint32_t mark = cp;
            while (mark < scanEnd && text_[mark] != kParagraphMark && text_[mark] != kCellMark)
                ++mark;
            const bool isSectionMark = mark == scanEnd && scanEnd < cpEnd;
            buildParagraph(cp, mark, mark < cpEnd, isSectionMark);
            cp = mark + 1;
        }
    }

    // [MS-DOC] PlcfSed: the CP behind each section; where a section ends with a section mark
    // (12), that mark also ends a paragraph.
    void readSections(std::span<const std::uint8_t> table) {
        if (fib_.lcbPlcfSed < 4 || !fitsIn(fib_.fcPlcfSed, fib_.lcbPlcfSed, table.size())) return;
        const std::size_t count = (fib_.lcbPlcfSed - 4) / (4 + 12);
        std::uint32_t previous = 0;
        for (std::size_t i = 1; i <= count; ++i) {
            const std::uint32_t cpEnd = readU32(table, fib_.fcPlcfSed + i * 4);
            if (cpEnd <= previous || cpEnd > text_.size()) continue;
            previous = cpEnd;
            if (text_[cpEnd - 1] == kSectionMark) sectionMarks_.push_back(cpEnd - 1);
        }
    }

private:
    // The paragraph [cpStart, cpMark), with its mark at cpMark when hasMark. A section mark
    // ends the paragraph and stays in its text, as the page break it is.
    void buildParagraph(std::uint32_t cpStart, std::uint32_t cpMark, bool hasMark,
                        bool isSectionMark) {
        const std::uint32_t cpTextEnd = isSectionMark ? cpMark + 1 : cpMark;
        const std::uint32_t cpLast = hasMark ? cpMark : cpMark - 1;  // the character that ends it
        const std::size_t pieceIndex = pieces_.pieceAt(cpLast);
        const std::uint32_t fcMark =
            pieceIndex < pieces_.pieces.size() ? pieces_.pieces[pieceIndex].fcAt(cpLast) : 0;
        ParagraphProps paragraph = properties_.paragraphAt(fcMark);
        // The piece holding the mark may change the paragraph (fast saves record it there).
        if (pieceIndex < pieces_.pieces.size() && pieces_.pieces[pieceIndex].prm != 0)
            properties_.applyPrm(pieces_.pieces[pieceIndex].prm, pieces_.clx, paragraph);

        collectRuns(cpStart, cpLast + 1, paragraph.istd);

        ParagraphData data;
        data.list = paragraph.list;
        data.text.reserve(cpMark - cpStart + 8);
        std::int64_t offset = 0;  // code points appended
        std::size_t runIndex = 0;
        // The properties of the run holding cp; propsEnd is where they stop holding.
        const CharProps* props = &plain_;
        std::uint32_t propsEnd = cpStart;
        const auto lookUpProps = [&](std::uint32_t cp) {
            while (runIndex < runs_.size() && runs_[runIndex].cpEnd <= cp) ++runIndex;
            if (runIndex < runs_.size() && runs_[runIndex].cpStart <= cp) {
                props = &runs_[runIndex].props;
                propsEnd = runs_[runIndex].cpEnd;
            } else {
                props = &plain_;
                propsEnd = runIndex < runs_.size() ? runs_[runIndex].cpStart : cpMark + 1;
            }
        };
        const auto appendFormat = [&](const CharFormat& format) {
            if (!data.runs.empty() && data.runs.back().format == format &&
                data.runs.back().start + data.runs.back().length == offset) {
                ++data.runs.back().length;
            } else if (format != CharFormat{}) {
                data.runs.push_back({offset, 1, format});
            }
        };
        while (noteIndex_ < notes_.size() && notes_[noteIndex_].cpRef < cpStart) ++noteIndex_;
        std::uint32_t nextNoteCp = noteIndex_ < notes_.size() ? notes_[noteIndex_].cpRef : kNoCp;

        for (std::uint32_t cp = cpStart; cp < cpTextEnd; ++cp) {
            const char16_t c = text_[cp];
            // Most characters: shown as they are.
            if (c >= 0x20 && (c < 0xD800 || c > 0xDFFF) && hiddenDepth_ == 0 && cp != nextNoteCp) {
                if (cp >= propsEnd) lookUpProps(cp);
                if (props->vanished) continue;
                if (c < 0x80) {
                    data.text += static_cast<char>(c);
                } else {
                    utf8::append(data.text, c);
                }
                appendFormat(props->format);
                ++offset;
                continue;
            }
            // A note whose reference is hidden is skipped with it.
            const Note* note = nullptr;
            if (cp == nextNoteCp) {
                note = &notes_[noteIndex_++];
                nextNoteCp = noteIndex_ < notes_.size() ? notes_[noteIndex_].cpRef : kNoCp;
            }
            if (c == kFieldBegin) {
                if (fields_.size() >= kMaxFieldDepth)
                    throw SourceError(displayName_, "fields are nested deeper than " +
                                                        std::to_string(kMaxFieldDepth) + " levels");
                fields_.emplace_back();
                ++hiddenDepth_;
                continue;
            }
            if (c == kFieldSeparator) {
                if (!fields_.empty() && fields_.back().inInstruction) {
                    OpenField& field = fields_.back();
                    field.inInstruction = false;
                    --hiddenDepth_;
                    // Links do not nest: inside a link, an inner one is part of the outer.
                    if (hiddenDepth_ == 0 && !linkOpen_) {
                        field.linkAddress = hyperlinkAddress(field.instruction);
                        field.linkStart = offset;
                        field.linkStartByte = data.text.size();
                        linkOpen_ = field.linkAddress.has_value();
                    }
                    field.instruction.clear();
                    field.instruction.shrink_to_fit();
                }
                continue;
            }
            if (c == kFieldEnd) {
                if (!fields_.empty()) {
                    OpenField& field = fields_.back();
                    if (field.inInstruction) {
                        --hiddenDepth_;
                        // A phonetic guide (EQ \o) stores no result: Word shows its base text.
                        if (hiddenDepth_ == 0) {
                            if (auto base = equationBaseText(field.instruction)) {
                                if (cp >= propsEnd) lookUpProps(cp);
                                for (char16_t b : *base) {
                                    if (b < 0x20 || isHighSurrogate(b) || isLowSurrogate(b))
                                        continue;
                                    utf8::append(data.text, b);
                                    appendFormat(props->format);
                                    ++offset;
                                }
                            }
                        }
                    }
                    if (field.linkAddress) {
                        closeLink(field, data, offset);
                        linkOpen_ = false;
                    }
                    fields_.pop_back();
                }
                continue;
            }
            if (hiddenDepth_ > 0) {
                OpenField& field = fields_.back();
                // Control characters inside an instruction (the 1 that anchors a link's data in
                // the Data stream, for one) separate words.
                if (field.inInstruction && field.instruction.size() < kMaxInstructionLength)
                    field.instruction += c < 0x20 ? u' ' : c;
                continue;
            }
            if (cp >= propsEnd) lookUpProps(cp);
            if (props->vanished) continue;

            char32_t shown;
            if (note) {
                FootnoteRef ref{
                    offset, noteText(note->cpTextStart, note->cpTextEnd),
                    static_cast<std::int64_t>(note->endnote ? ++endnoteNumber_ : ++noteNumber_)};
                ref.endnote = note->endnote;
                data.footnotes.push_back(std::move(ref));
                shown = c;  // the reference mark stays: code 2 or the custom mark
            } else {
                const std::optional<char32_t> mapped = shownAt(text_, cp, cpTextEnd);
                if (!mapped) continue;
                shown = *mapped;
            }
            utf8::append(data.text, shown);
            appendFormat(props->format);
            ++offset;
        }

        // Links still open go on in the next paragraph.
        if (linkOpen_) {
            for (auto field = fields_.rbegin(); field != fields_.rend(); ++field) {
                if (!field->linkAddress) continue;
                closeLink(*field, data, offset);
                field->linkStart = 0;
                field->linkStartByte = 0;
                break;
            }
        }

        // The row-end mark of a table row (7, or 13 in a nested table) carries the row's
        // properties, no text.
        if (hasMark && paragraph.tableRowEnd && data.text.empty()) return;
        if (hasMark && !isSectionMark) {
            if (cpMark >= propsEnd) lookUpProps(cpMark);
            appendFormat(props->format);
        }
        data.style = properties_.styleName(paragraph.istd);
        document_.appendParagraph(std::move(data));
    }

    void closeLink(const OpenField& field, ParagraphData& data, std::int64_t offset) {
        if (offset <= field.linkStart) return;
        data.hyperlinks.push_back({field.linkStart, offset - field.linkStart, *field.linkAddress,
                                   data.text.substr(field.linkStartByte)});
    }

    // The character runs of [cpStart, cpEnd), each piece's Prm applied.
    void collectRuns(std::uint32_t cpStart, std::uint32_t cpEnd, std::uint16_t istd) {
        runs_.clear();
        for (std::size_t i = pieces_.pieceAt(cpStart); i < pieces_.pieces.size(); ++i) {
            const Piece& piece = pieces_.pieces[i];
            if (piece.cpStart >= cpEnd) break;
            const std::uint32_t segmentStart = std::max(piece.cpStart, cpStart);
            const std::uint32_t segmentEnd = std::min(piece.cpEnd, cpEnd);
            const std::uint32_t fcStart = piece.fcAt(segmentStart);
            const std::uint32_t fcEnd = piece.fcAt(segmentEnd);
            const std::uint32_t width = piece.bytesPerChar();
            fcRuns_.clear();
            properties_.charRuns(fcStart, fcEnd, istd, fcRuns_);
            for (CharRun& run : fcRuns_) {
                const std::uint32_t from = std::max(run.fcStart, fcStart);
                const std::uint32_t to = std::min(run.fcEnd, fcEnd);
                if (to <= from) continue;
                if (piece.prm != 0) properties_.applyPrm(piece.prm, pieces_.clx, run.props);
                const std::uint32_t runCpStart = segmentStart + (from - fcStart) / width;
                const std::uint32_t runCpEnd = segmentStart + (to - fcStart + width - 1) / width;
                if (!runs_.empty() && runCpStart < runs_.back().cpEnd) continue;  // out of order
                runs_.push_back({runCpStart, runCpEnd, run.props});
            }
        }
    }

    // A note's text: its paragraphs joined by one blank, fields showing their results.
    std::string noteText(std::uint32_t cpStart, std::uint32_t cpEnd) const {
        cpEnd = std::min<std::uint32_t>(cpEnd, static_cast<std::uint32_t>(text_.size()));
        std::string out;
        std::vector<bool> inInstruction;  // one entry per open field
        std::size_t hidden = 0;
        bool pendingBlank = false;
        for (std::uint32_t cp = cpStart; cp < cpEnd; ++cp) {
            const char16_t c = text_[cp];
            if (c == kFieldBegin) {
                inInstruction.push_back(true);
                ++hidden;
                continue;
            }
            if (c == kFieldSeparator || c == kFieldEnd) {
                if (!inInstruction.empty()) {
                    if (inInstruction.back()) --hidden;
                    inInstruction.back() = false;
                    if (c == kFieldEnd) inInstruction.pop_back();
                }
                continue;
            }
            if (hidden > 0) continue;
            if (c == kParagraphMark || c == kCellMark) {
                pendingBlank = !out.empty();
                continue;
            }
            const std::optional<char32_t> mapped = shownAt(text_, cp, cpEnd);
            if (!mapped) continue;
            const char32_t shown = *mapped;
            if (pendingBlank) out += ' ';
            pendingBlank = false;
            utf8::append(out, shown);
        }
        // The blank or tab that follows the note's own reference mark is layout, not text.
        const std::size_t first = out.find_first_not_of(" \t");
        if (first == std::string::npos) return {};
        out.erase(0, first);
        out.erase(out.find_last_not_of(" \t") + 1);
        return out;
    }

    const Fib& fib_;
    const PieceTable& pieces_;
    const std::u16string& text_;
    PropertySource& properties_;
    StoredDocument& document_;
    std::string displayName_;
    std::vector<Note> notes_;
    std::vector<std::uint32_t> sectionMarks_;  // CPs of section marks in the main text, ascending
    std::size_t noteIndex_ = 0;
    std::size_t noteNumber_ = 0;
    std::size_t endnoteNumber_ = 0;
    std::vector<OpenField> fields_;
    std::size_t hiddenDepth_ = 0;  // open fields still in their instruction
    bool linkOpen_ = false;        // one of fields_ is a link showing its result
    std::vector<CharRun> fcRuns_;
    std::vector<CpRun> runs_;
    const CharProps plain_{};
};

}  // namespace

std::uint64_t cpThroughEndnotes(const Fib& fib) {
    // The main text and the subdocuments up to the endnotes, in this order ([MS-DOC] 2.3).
    return static_cast<std::uint64_t>(fib.ccpText) + static_cast<std::uint64_t>(fib.ccpFtn) +
           static_cast<std::uint64_t>(fib.ccpHdd) + static_cast<std::uint64_t>(fib.ccpAtn) +
           static_cast<std::uint64_t>(fib.ccpEdn);
}

std::unique_ptr<StoredDocument> buildDocument(const Fib& fib, const PieceTable& pieces,
                                              const std::u16string& text,
                                              std::span<const std::uint8_t> table,
                                              PropertySource& properties,
                                              const std::string& displayName) {
    const std::uint64_t cpFootnotes = static_cast<std::uint64_t>(fib.ccpText);
    const std::uint64_t cpEndnotes = cpFootnotes + static_cast<std::uint64_t>(fib.ccpFtn) +
                                     static_cast<std::uint64_t>(fib.ccpHdd) +
                                     static_cast<std::uint64_t>(fib.ccpAtn);
    const std::uint64_t cpNeeded = cpThroughEndnotes(fib);

    std::vector<Note> notes;
    if (cpFootnotes + static_cast<std::uint64_t>(fib.ccpFtn) <= 0xFFFFFFFFu)
        readNotes(table, fib.fcPlcffndRef, fib.lcbPlcffndRef, fib.fcPlcffndTxt, fib.lcbPlcffndTxt,
                  static_cast<std::uint32_t>(cpFootnotes), static_cast<std::uint32_t>(fib.ccpFtn),
                  static_cast<std::uint32_t>(fib.ccpText), "footnote", displayName, notes);
    if (cpNeeded <= 0xFFFFFFFFu)
        readNotes(table, fib.fcPlcfendRef, fib.lcbPlcfendRef, fib.fcPlcfendTxt, fib.lcbPlcfendTxt,
                  static_cast<std::uint32_t>(cpEndnotes), static_cast<std::uint32_t>(fib.ccpEdn),
                  static_cast<std::uint32_t>(fib.ccpText), "endnote", displayName, notes);

    auto document = std::make_unique<StoredDocument>();
    const std::size_t mainLength =
        std::min<std::size_t>(static_cast<std::uint32_t>(fib.ccpText), text.size());
    document->reserve(mainLength / 40 + 1, mainLength + mainLength / 4);
    MainTextBuilder builder(fib, pieces, text, properties, *document, displayName);
    builder.readNotes(std::move(notes));
    builder.readSections(table);
    builder.build();
    return document;
}

std::unique_ptr<StoredDocument> readDocStreams(std::span<const std::uint8_t> wordDocument,
                                               std::span<const std::uint8_t> table,
                                               const std::string& displayName) {
    // Word 6.0 and Word 95 keep everything in the WordDocument stream.
    if (word6::isWord6Document(wordDocument))
        return word6::readWord6Document(wordDocument, displayName);
    const Fib fib = readFib(wordDocument, displayName);
    const PieceTable pieces = readPieceTable(fib, table, wordDocument.size(), displayName);
    const std::u16string text = decodeText(pieces, wordDocument,
                                           static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                               cpThroughEndnotes(fib), pieces.cpLimit())));
    Properties properties(fib, wordDocument, table, displayName);
    return buildDocument(fib, pieces, text, table, properties, displayName);
}

std::unique_ptr<StoredDocument> readDocDocument(const ole::CompoundFile& file,
                                                const std::string& displayName) {
    if (!file.hasStream("WordDocument"))
        throw SourceError(displayName, "the file holds no WordDocument stream");
    const std::vector<std::uint8_t> wordDocument = file.readStream("WordDocument");
    if (word6::isWord6Document(wordDocument))
        return word6::readWord6Document(wordDocument, displayName);
    const Fib fib = readFib(wordDocument, displayName);
    const char* tableName = fib.tableStreamName();
    if (!file.hasStream(tableName))
        throw SourceError(displayName, std::string("the table stream ") + tableName +
                                           " named by the file information block is missing");
    const std::vector<std::uint8_t> table = file.readStream(tableName);
    return readDocStreams(wordDocument, table, displayName);
}

}  // namespace tagloom::doc
