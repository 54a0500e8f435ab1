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
//   - Fields (source/Fields.h, shared with the ".docx" reader): results shown, instructions
//     hidden, also across paragraphs; fields nested deeper than the one bound are hidden and
//     reported; phonetic guides (EQ \o without a result) show their base text.
//     HYPERLINK fields give links with their address ("#bookmark" appended for \l) and the
//     display text per paragraph; links do not nest.
//   - Footnotes and endnotes: at the reference mark, the note's text (its paragraphs joined by a
//     blank, blanks and tabs around it trimmed) and its number in document order among the notes
//     of its kind. The reference mark stays in the text as one character (code 2 for an automatic
//     number, the custom mark otherwise), so that the note's offset names it and a converter can
//     replace it.
//   - Special characters: 1 (inline picture or object) stays; 8 (the anchor of a floating drawing,
//     which is not part of the text flow) is dropped;
//     11 line break, 12 page/section break, 31 optional hyphen, 9 tab stay; 14 column break
//     reads as 12; 30 non-breaking hyphen as U+2011; field marks, annotation marks and other
//     control characters are dropped. Hidden (fVanish) text is dropped, paragraph marks stay,
//     in the main text and in notes alike.
//   - Tracked changes as if accepted: deleted text (fRMarkDel) is left out, inserted text kept; a
//     deleted paragraph mark joins its paragraph to the next one.
//   - Symbol fonts (source/SymbolFonts.h): text in Symbol, Wingdings or Webdings (sprmCRgFtc0 and
//     the font table) and sprmCSymbol characters come out as the Unicode characters they show.
//   - Word 6.0 and Word 95 files go to source/doc/word6, which shares the text side below.
// Not supported:
//   - Files older than Word 6.0, encrypted or obfuscated files ("is password-protected").
//   - Text of headers, footers, comments and text boxes (floating shapes and text boxes give
//     nothing, as in the ".docx" reader).
#include "source/doc/DocReader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/Bytes.h"
#include "base/Utf8.h"
#include "source/Fields.h"
#include "source/SourceError.h"
#include "source/doc/Fib.h"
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

// The property side of a Word 97-2003 file.
class Properties final : public PropertySource {
public:
    Properties(const Fib& fib, std::span<const std::uint8_t> wordDocument,
               std::span<const std::uint8_t> table, const std::string& displayName)
        : formatting_(fib, wordDocument, table, displayName) {}

    const std::string& styleName(std::uint16_t istd) override {
        return formatting_.styleName(istd);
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

    SymbolFont symbolFont(std::int32_t ftc) const override { return formatting_.symbolFont(ftc); }

    std::vector<std::string> warnings() const override { return formatting_.warnings(); }

    void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                  CharProps& props) const override {
        formatting_.applyPrm(prm, clx, props);
    }

private:
    Formatting formatting_;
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
    bool left = false;                   // hidden or deleted: not part of the text
    SymbolFont font = SymbolFont::None;  // the run's font, when a symbol font
    char32_t symbol = 0;                 // sprmCSymbol: shown in place of each stored character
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
    if (!FitsIn(fcRef, lcbRef, table.size()) || lcbRef < 4 || (lcbRef - 4) % 6 != 0)
        fail("the " + what + " reference table is damaged");
    const std::size_t count = (lcbRef - 4) / 6;
    // [MS-DOC] PlcffndTxt / PlcfendTxt: the CPs where the note texts start, and one more.
    std::size_t textCps = 0;
    if (lcbTxt != 0) {
        if (!FitsIn(fcTxt, lcbTxt, table.size()) || lcbTxt % 4 != 0)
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
        note.cpRef = ReadU32(table, fcRef + i * 4);
        if (note.cpRef >= ccpText) continue;
        if (i + 1 < textCps) {
            const std::uint32_t start =
                std::max(std::min(ReadU32(table, fcTxt + i * 4), cpLength), readUpTo);
            const std::uint32_t end =
                std::max(std::min(ReadU32(table, fcTxt + (i + 1) * 4), cpLength), start);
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
        mainEnd_ = cpEnd;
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
        if (fields_.overflowed() || fieldsTooDeep_)
            document_.warn("fields are nested deeper than " + std::to_string(fields::kMaxDepth) +
                           " levels; what the deeper ones hold is left out");
        if (runsOutOfOrder_)
            document_.warn("character formatting runs out of order; the later ones are ignored");
    }

    // [MS-DOC] PlcfSed: the CP behind each section; where a section ends with a section mark
    // (12), that mark also ends a paragraph.
    void readSections(std::span<const std::uint8_t> table) {
        if (fib_.lcbPlcfSed < 4 || !FitsIn(fib_.fcPlcfSed, fib_.lcbPlcfSed, table.size())) return;
        const std::size_t count = (fib_.lcbPlcfSed - 4) / (4 + 12);
        std::uint32_t previous = 0;
        for (std::size_t i = 1; i <= count; ++i) {
            const std::uint32_t cpEnd = ReadU32(table, fib_.fcPlcfSed + i * 4);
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

        collectRuns(cpStart, cpLast + 1, paragraph.istd, runs_);

        // A paragraph whose mark was deleted under tracked changes runs on into this one.
        ParagraphData& data = data_;
        if (!carrying_) data.reset();
        carrying_ = false;
        data.text.reserve(data.text.size() + cpMark - cpStart + 8);
        std::int64_t offset = carriedLength_;  // code points appended
        carriedLength_ = 0;
        std::size_t runIndex = 0;
        // The run holding cp; runEnd is where it stops holding.
        const CpRun* run = &plain_;
        std::uint32_t runEnd = cpStart;
        const auto lookUpRun = [&](std::uint32_t cp) {
            while (runIndex < runs_.size() && runs_[runIndex].cpEnd <= cp) ++runIndex;
            if (runIndex < runs_.size() && runs_[runIndex].cpStart <= cp) {
                run = &runs_[runIndex];
                runEnd = runs_[runIndex].cpEnd;
            } else {
                run = &plain_;
                runEnd = runIndex < runs_.size() ? runs_[runIndex].cpStart : cpMark + 1;
            }
        };
        // The format of the count characters from offset on.
        const auto appendFormat = [&](const CharFormat& format, std::int64_t count = 1) {
            if (!data.runs.empty() && data.runs.back().format == format &&
                data.runs.back().start + data.runs.back().length == offset) {
                data.runs.back().length += count;
            } else if (format != CharFormat{}) {
                data.runs.push_back({offset, count, format});
            }
        };
        while (noteIndex_ < notes_.size() && notes_[noteIndex_].cpRef < cpStart) ++noteIndex_;
        std::uint32_t nextNoteCp = noteIndex_ < notes_.size() ? notes_[noteIndex_].cpRef : kNoCp;

        for (std::uint32_t cp = cpStart; cp < cpTextEnd; ++cp) {
            const char16_t c = text_[cp];
            // Most characters: shown as they are.
            if (c >= 0x20 && (c < 0xD800 || c > 0xDFFF) && !fields_.hidden() && cp != nextNoteCp) {
                if (cp >= runEnd) lookUpRun(cp);
                if (run->left) continue;
                if (c < 0x80 && run->font == SymbolFont::None && run->symbol == 0) {
                    // Plain ASCII up to the run's end or the next note: copied as one stretch.
                    const std::uint32_t stop = std::min({runEnd, cpTextEnd, nextNoteCp});
                    std::uint32_t end = cp + 1;
                    while (end < stop && text_[end] >= 0x20 && text_[end] < 0x80) ++end;
                    const std::size_t at = data.text.size();
                    data.text.resize(at + (end - cp));
                    for (std::uint32_t k = cp; k < end; ++k)
                        data.text[at + (k - cp)] = static_cast<char>(text_[k]);
                    appendFormat(run->props.format, end - cp);
                    offset += end - cp;
                    cp = end - 1;
                    continue;
                }
                utf8::Append(data.text, shownIn(*run, c));
                appendFormat(run->props.format);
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
                fields_.begin();
                continue;
            }
            if (c == kFieldSeparator) {
                fields_.separate({offset, data.text.size()});
                continue;
            }
            if (c == kFieldEnd) {
                if (std::optional<fields::EndedField> ended = fields_.end()) {
                    if (ended->shownText) {
                        if (cp >= runEnd) lookUpRun(cp);
                        const std::string& shown = *ended->shownText;
                        for (std::size_t at = 0; at < shown.size();) {
                            const char32_t b = utf8::Next(shown, at);
                            if (b < 0x20) continue;
                            utf8::Append(data.text, b);
                            appendFormat(run->props.format);
                            ++offset;
                        }
                    }
                    if (ended->link) closeLink(*ended->link, data, offset);
                }
                continue;
            }
            if (fields_.hidden()) {
                if (cp >= runEnd) lookUpRun(cp);
                if (!run->props.deleted) {
                    const std::optional<char32_t> shown = shownAt(text_, cp, cpTextEnd);
                    fields_.instructionCharacter(shown ? *shown : U' ');
                }
                continue;
            }
            if (cp >= runEnd) lookUpRun(cp);
            if (run->left) continue;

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
                shown = shownIn(*run, *mapped);
            }
            utf8::Append(data.text, shown);
            appendFormat(run->props.format);
            ++offset;
        }

        // The row-end mark of a table row (7, or 13 in a nested table) carries the row's
        // properties, no text.
        if (hasMark && paragraph.tableRowEnd && data.text.empty()) return;
        if (hasMark && !isSectionMark) {
            if (cpMark >= runEnd) lookUpRun(cpMark);
            // A deleted paragraph mark joins this paragraph to the next one, as accepting the
            // deletion would; style, list and mark are then the next paragraph's.
            if (run->props.deleted && text_[cpMark] == kParagraphMark && cpMark + 1 < mainEnd_) {
                carrying_ = true;
                carriedLength_ = offset;
                return;
            }
            appendFormat(run->props.format);
        }

        // Links still open go on in the next paragraph.
        if (fields::OpenLink* link = fields_.openLink()) {
            closeLink(*link, data, offset);
            link->start = {};
        }
        data.list = paragraph.list;
        data.style = properties_.styleName(paragraph.istd);
        document_.appendParagraph(data);
    }

    // The character a run shows for a stored one: the symbol of sprmCSymbol, or the glyph a
    // symbol font shows.
    static char32_t shownIn(const CpRun& run, char32_t c) {
        if (run.symbol != 0 && c >= 0x20) return run.symbol;
        if (run.font != SymbolFont::None) return SymbolCharacter(run.font, c);
        return c;
    }

    static void closeLink(const fields::OpenLink& link, ParagraphData& data, std::int64_t offset) {
        if (offset <= link.start.offset || link.start.byte > data.text.size()) return;
        data.hyperlinks.push_back({link.start.offset, offset - link.start.offset, link.address,
                                   data.text.substr(link.start.byte)});
    }

    // The character runs of [cpStart, cpEnd), each piece's Prm applied.
    void collectRuns(std::uint32_t cpStart, std::uint32_t cpEnd, std::uint16_t istd,
                     std::vector<CpRun>& out) const {
        out.clear();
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
            for (CharRun& fcRun : fcRuns_) {
                const std::uint32_t from = std::max(fcRun.fcStart, fcStart);
                const std::uint32_t to = std::min(fcRun.fcEnd, fcEnd);
                if (to <= from) continue;
                if (piece.prm != 0) properties_.applyPrm(piece.prm, pieces_.clx, fcRun.props);
                const std::uint32_t runCpStart = segmentStart + (from - fcStart) / width;
                const std::uint32_t runCpEnd = segmentStart + (to - fcStart + width - 1) / width;
                if (!out.empty() && runCpStart < out.back().cpEnd) {
                    runsOutOfOrder_ = true;
                    continue;
                }
                CpRun run{runCpStart, runCpEnd, fcRun.props};
                run.left = fcRun.props.vanished || fcRun.props.deleted;
                run.font = properties_.symbolFont(fcRun.props.ftc);
                if (fcRun.props.symbolFtc >= 0 && fcRun.props.symbolChar != 0) {
                    const SymbolFont font = properties_.symbolFont(fcRun.props.symbolFtc);
                    run.symbol = font != SymbolFont::None
                                     ? SymbolCharacter(font, fcRun.props.symbolChar)
                                     : fcRun.props.symbolChar;
                    if (run.symbol >= 0xD800 && run.symbol <= 0xDFFF) run.symbol = 0xFFFD;
                }
                out.push_back(run);
            }
        }
    }

    // A note's text: its paragraphs joined by one blank, fields showing their results, hidden
    // and deleted text left out as in the body.
    std::string noteText(std::uint32_t cpStart, std::uint32_t cpEnd) const {
        cpEnd = std::min<std::uint32_t>(cpEnd, static_cast<std::uint32_t>(text_.size()));
        if (cpEnd <= cpStart) return {};
        // The note's paragraphs share their formatting source; the style of the last mark
        // stands for all of them.
        const std::size_t pieceIndex = pieces_.pieceAt(cpEnd - 1);
        const std::uint32_t fcLast =
            pieceIndex < pieces_.pieces.size() ? pieces_.pieces[pieceIndex].fcAt(cpEnd - 1) : 0;
        collectRuns(cpStart, cpEnd, properties_.paragraphAt(fcLast).istd, noteRuns_);
        std::string out;
        fields::FieldNesting nesting;
        bool pendingBlank = false;
        std::size_t runIndex = 0;
        for (std::uint32_t cp = cpStart; cp < cpEnd; ++cp) {
            const char16_t c = text_[cp];
            while (runIndex < noteRuns_.size() && noteRuns_[runIndex].cpEnd <= cp) ++runIndex;
            const CpRun& run = runIndex < noteRuns_.size() && noteRuns_[runIndex].cpStart <= cp
                                   ? noteRuns_[runIndex]
                                   : plain_;
            if (c == kFieldBegin) {
                nesting.begin();
                continue;
            }
            if (c == kFieldSeparator) {
                nesting.separate({}, false);
                continue;
            }
            if (c == kFieldEnd) {
                const std::optional<fields::EndedField> ended = nesting.end();
                if (ended && ended->shownText) {
                    if (pendingBlank) out += ' ';
                    pendingBlank = false;
                    out += *ended->shownText;
                }
                continue;
            }
            if (nesting.hidden()) {
                const std::optional<char32_t> shown = shownAt(text_, cp, cpEnd);
                if (!run.props.deleted) nesting.instructionCharacter(shown ? *shown : U' ');
                continue;
            }
            if (c == kParagraphMark || c == kCellMark) {
                pendingBlank = !out.empty();
                continue;
            }
            const std::optional<char32_t> mapped = shownAt(text_, cp, cpEnd);
            if (!mapped || run.left) continue;
            if (pendingBlank) out += ' ';
            pendingBlank = false;
            utf8::Append(out, shownIn(run, *mapped));
        }
        if (nesting.overflowed()) fieldsTooDeep_ = true;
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
    std::uint32_t mainEnd_ = 0;  // behind the main text
    fields::FieldNesting fields_;
    // The paragraph being built, its room reused; while carrying_, the text before a deleted
    // paragraph mark, waiting for the next paragraph.
    ParagraphData data_;
    bool carrying_ = false;
    std::int64_t carriedLength_ = 0;
    mutable std::vector<CharRun> fcRuns_;
    std::vector<CpRun> runs_;
    mutable std::vector<CpRun> noteRuns_;
    mutable bool runsOutOfOrder_ = false;
    mutable bool fieldsTooDeep_ = false;
    const CpRun plain_{0, 0, CharProps{}};
};

}  // namespace

std::uint64_t CpThroughEndnotes(const Fib& fib) {
    // The main text and the subdocuments up to the endnotes, in this order ([MS-DOC] 2.3).
    return static_cast<std::uint64_t>(fib.ccpText) + static_cast<std::uint64_t>(fib.ccpFtn) +
           static_cast<std::uint64_t>(fib.ccpHdd) + static_cast<std::uint64_t>(fib.ccpAtn) +
           static_cast<std::uint64_t>(fib.ccpEdn);
}

std::unique_ptr<StoredDocument> BuildDocument(const Fib& fib, const PieceTable& pieces,
                                              const std::u16string& text,
                                              std::span<const std::uint8_t> table,
                                              PropertySource& properties,
                                              const std::string& displayName) {
    const std::uint64_t cpFootnotes = static_cast<std::uint64_t>(fib.ccpText);
    const std::uint64_t cpEndnotes = cpFootnotes + static_cast<std::uint64_t>(fib.ccpFtn) +
                                     static_cast<std::uint64_t>(fib.ccpHdd) +
                                     static_cast<std::uint64_t>(fib.ccpAtn);
    const std::uint64_t cpNeeded = CpThroughEndnotes(fib);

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
    for (const std::string& warning : properties.warnings()) document->warn(warning);
    return document;
}

std::unique_ptr<StoredDocument> ReadDocStreams(std::span<const std::uint8_t> wordDocument,
                                               std::span<const std::uint8_t> table,
                                               const std::string& displayName) {
    // Word 6.0 and Word 95 keep everything in the WordDocument stream.
    if (word6::IsWord6Document(wordDocument))
        return word6::ReadWord6Document(wordDocument, displayName);
    const Fib fib = ReadFib(wordDocument, displayName);
    const PieceTable pieces = ReadPieceTable(fib, table, wordDocument.size(), displayName);
    const std::u16string text = DecodeText(pieces, wordDocument,
                                           static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                               CpThroughEndnotes(fib), pieces.cpLimit())));
    Properties properties(fib, wordDocument, table, displayName);
    return BuildDocument(fib, pieces, text, table, properties, displayName);
}

namespace {

// The WordDocument stream and the table stream its FIB names (none for Word 6 and Word 95,
// which keep everything in the WordDocument stream).
struct DocStreams {
    std::vector<std::uint8_t> wordDocument, table;
};

DocStreams readStreamsOf(const ole::CompoundFile& file, const std::string& displayName) {
    if (!file.hasStream("WordDocument"))
        throw SourceError(displayName, "the file holds no WordDocument stream");
    DocStreams streams;
    streams.wordDocument = file.readStream("WordDocument");
    if (word6::IsWord6Document(streams.wordDocument)) return streams;
    const Fib fib = ReadFib(streams.wordDocument, displayName);
    const char* tableName = fib.tableStreamName();
    if (!file.hasStream(tableName))
        throw SourceError(displayName, std::string("the table stream ") + tableName +
                                           " named by the file information block is missing");
    streams.table = file.readStream(tableName);
    return streams;
}

}  // namespace

std::unique_ptr<StoredDocument> ReadDocDocument(const ole::CompoundFile& file,
                                                const std::string& displayName) {
    const DocStreams streams = readStreamsOf(file, displayName);
    return ReadDocStreams(streams.wordDocument, streams.table, displayName);
}

std::unique_ptr<StoredDocument> ReadDocDocument(std::unique_ptr<const ole::CompoundFile> file,
                                                const std::string& displayName) {
    const DocStreams streams = readStreamsOf(*file, displayName);
    file.reset();
    return ReadDocStreams(streams.wordDocument, streams.table, displayName);
}

}  // namespace tagloom::doc
