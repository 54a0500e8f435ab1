// Reader of Word for Windows 2.0 documents.
//
// Read: the main text of a file saved in full, which lies in one stretch from fcMin, in the code
// page of the file's language (as for Word 6: Windows-1250 to -1258 by lid); paragraphs at
// paragraph and cell marks (Word 2 stores a paragraph mark as CR LF; the LF is layout), fields
// showing their results and HYPERLINK fields, through the text side the other .doc readers share;
// paragraph style names; bold, italic and small caps; footnotes (PlcffndRef at 0x64 and
// PlcffndTxt at 0x6A, their text behind the main text).
// Not read: underline, lists, tables as rows, headers, footers and comments. A fast-saved
// file is refused with a reason; damaged formatting is left out with a warning.
//
// FIB of Word 2.0: wIdent 0xA5DB at 0, nFib at 2, lid at 6, flags at 10 (fComplex 0x0004,
// fEncrypted 0x0100), fcMin at 24, fcMac at 28, ccpText at 52, ccpFtn at 56; from 0x58 the
// structures as a 4-byte fc and a 2-byte cb each: the stylesheet at 0x5E, the CHPX bin table at
// 0xA0, the PAPX bin table at 0xA6.
//
// Styles are known by a one-byte code (stc): 0 is Normal, user styles count up from 1, built-in
// styles count down from 255. The stylesheet holds cstcStd, then three string tables with one
// entry for each stcp (stc + cstcStd, modulo 256, so the built-in styles come first): the names
// (0xFF none, empty for a built-in style's own name), the CHP prefixes and the PAP prefixes; then
// the stcNext and stcBase byte of each. A CHP starts with the flags byte (0x01 bold, 0x02 italic,
// 0x20 small caps); a CHPX is the first cb bytes of the run's CHP. The FKPs are those of Word 6
// with 2-byte page numbers in the bin tables, but a PAPX FKP names each PAPX by one offset byte,
// and a PAPX is cw, the stc, a 6-byte PHE and a grpprl.
#include "source/doc/word2/Word2Reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/Bytes.h"
#include "base/Utf8.h"
#include "source/SourceError.h"
#include "source/doc/PieceTable.h"
#include "source/doc/PropertySource.h"
#include "source/doc/props/PropertyTables.h"
#include "source/doc/word6/CodePage.h"
#include "source/doc/word6/Word6Sprm.h"

namespace tagloom::doc::word2 {

namespace {

constexpr std::uint16_t kWord2Ident = 0xA5DB;
constexpr std::size_t kFibSize = 0xAC;  // up to the PAPX bin table

constexpr std::uint8_t kChpBold = 0x01, kChpItalic = 0x02, kChpSmallCaps = 0x20;

using Tables = PropertyTables<word6::ParaDelta6>;

// The names Word gives its built-in styles, by stc, and the number the later formats know them
// by (which tells the shared naming that the name is Word's own).
struct BuiltinStyle {
    std::uint8_t stc;
    const char* name;
    std::uint16_t sti;
};

constexpr BuiltinStyle kBuiltinStyles[] = {
    {0, "Normal", 0},
    {255, "Normal Indent", 28},
    {254, "heading 1", 1},
    {253, "heading 2", 2},
    {252, "heading 3", 3},
    {251, "heading 4", 4},
    {250, "heading 5", 5},
    {249, "heading 6", 6},
    {248, "heading 7", 7},
    {247, "heading 8", 8},
    {246, "heading 9", 9},
    {245, "footnote text", 29},
    {244, "footnote reference", 38},
    {243, "header", 31},
    {242, "footer", 32},
    {241, "index heading", 33},
    {240, "line number", 40},
    {239, "index 1", 10},
    {238, "index 2", 11},
    {237, "index 3", 12},
    {236, "index 4", 13},
    {235, "index 5", 14},
    {234, "index 6", 15},
    {233, "index 7", 16},
    {232, "toc 1", 19},
    {231, "toc 2", 20},
    {230, "toc 3", 21},
    {229, "toc 4", 22},
    {228, "toc 5", 23},
    {227, "toc 6", 24},
    {226, "toc 7", 25},
    {225, "toc 8", 26},
    {224, "annotation text", 30},
    {223, "annotation reference", 39},
};

const BuiltinStyle* builtinStyle(std::uint8_t stc) {
    for (const BuiltinStyle& style : kBuiltinStyles)
        if (style.stc == stc) return &style;
    return nullptr;
}

CharDelta chpDelta(std::span<const std::uint8_t> chp) {
    CharDelta delta;
    if (chp.empty()) return delta;
    const auto toggle = [&](std::uint8_t bit) { return chp[0] & bit ? Toggle::On : Toggle::Off; };
    delta.bold = toggle(kChpBold);
    delta.italic = toggle(kChpItalic);
    delta.smallCaps = toggle(kChpSmallCaps);
    return delta;
}

// A string table of the stylesheet: its size (itself included), then entries of a length byte
// (0xFF for none) and as many bytes.
struct StringTable {
    std::vector<std::span<const std::uint8_t>> entries;
    std::vector<bool> present;
};

class Word2Properties final : public PropertySource {
public:
    // codes: the code page of the style names, the document's.
    Word2Properties(std::span<const std::uint8_t> file, const word6::UpperHalf& codes,
                    const std::string& displayName)
        : tables_(displayName), codes_(codes) {
        readStylesheet(file, ReadU32(file, 0x5E), ReadU16(file, 0x62));
        addBuiltinStyles();
        tables_.resolveStyles(
            [](const auto&, std::size_t stc) { return "Style " + std::to_string(stc); });
        readCharacterPages(file, ReadU32(file, 0xA0), ReadU16(file, 0xA4));
        readParagraphPages(file, ReadU32(file, 0xA6), ReadU16(file, 0xAA));
    }

    const std::string& styleName(std::uint16_t istd) override { return tables_.styleName(istd); }
    ParagraphProps paragraphAt(std::uint32_t fcMark) const override {
        ParagraphProps props;
        const std::size_t run = FindRun(tables_.paraRuns, fcMark);
        if (run < tables_.paraRuns.size()) props.istd = tables_.paraRuns[run].istd;
        return props;
    }
    void charRuns(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t istd,
                  std::vector<CharRun>& out) const override {
        tables_.charRunsOf(fcStart, fcEnd, istd, out);
    }
    void applyPrm(std::uint16_t, std::span<const std::uint8_t>, ParagraphProps&) const override {}
    void applyPrm(std::uint16_t, std::span<const std::uint8_t>, CharProps&) const override {}

private:
    Tables tables_;
    const word6::UpperHalf& codes_;

    [[noreturn]] void damaged(const std::string& what) const {
        throw SourceError(tables_.displayName, what);
    }

    StringTable readStrings(std::span<const std::uint8_t> stsh, std::size_t& pos,
                            const std::string& what) const {
        if (pos + 2 > stsh.size())
            damaged("the stylesheet is damaged: its " + what + " are cut off");
        const std::size_t size = ReadU16(stsh, pos);
        if (size < 2 || !FitsIn(pos, size, stsh.size()))
            damaged("the stylesheet is damaged: its " + what + " reach beyond its end");
        StringTable table;
        const std::size_t end = pos + size;
        std::size_t at = pos + 2;
        while (at < end) {
            const std::size_t length = stsh[at++];
            if (length == 0xFF) {
                table.entries.emplace_back();
                table.present.push_back(false);
                continue;
            }
            if (at + length > end)
                damaged("the stylesheet is damaged: one of its " + what + " reaches beyond them");
            table.entries.push_back(stsh.subspan(at, length));
            table.present.push_back(true);
            at += length;
        }
        pos = end;
        return table;
    }

    void readStylesheet(std::span<const std::uint8_t> file, std::uint32_t fc, std::uint32_t cb) {
        if (cb == 0) return;
        if (!FitsIn(fc, cb, file.size()) || cb < 2)
            damaged("the stylesheet is damaged: it does not fit the file");
        const auto stsh = file.subspan(fc, cb);
        const std::size_t cstcStd = ReadU16(stsh, 0);
        std::size_t pos = 2;
        const StringTable names = readStrings(stsh, pos, "style names");
        const StringTable chps = readStrings(stsh, pos, "character formats");
        readStrings(stsh, pos, "paragraph formats");
        std::vector<std::uint8_t> bases(names.entries.size(), 0);
        if (pos + 2 <= stsh.size()) {
            const std::size_t count = ReadU16(stsh, pos);
            for (std::size_t i = 0; i < count && i < bases.size() && pos + 4 + 2 * i <= stsh.size();
                 ++i)
                bases[i] = stsh[pos + 3 + 2 * i];
        }
        tables_.styles.resize(256);
        for (std::size_t stcp = 0; stcp < names.entries.size(); ++stcp) {
            if (!names.present[stcp]) continue;
            const auto stc = static_cast<std::uint8_t>((stcp - cstcStd) & 0xFF);
            auto& style = tables_.styles[stc];
            style = {};  // a damaged sheet may name one code twice: the later entry wins
            style.defined = true;
            style.stk = kStkParagraph;
            for (std::uint8_t byte : names.entries[stcp])
                utf8::Append(style.name, word6::DecodeByte(codes_, byte));
            if (const BuiltinStyle* builtin = builtinStyle(stc); builtin != nullptr) {
                style.sti = builtin->sti;
                if (style.name.empty()) style.name = builtin->name;
            }
            // Normal stands on the defaults; the others on their base, Normal unless said.
            style.istdBase = stc == kIstdNormal ? kIstdNil : bases[stcp];
            if (stcp < chps.entries.size() && chps.present[stcp])
                style.character = chpDelta(chps.entries[stcp]);
        }
    }

    // A built-in style the sheet leaves out is still Word's own, standing on Normal.
    void addBuiltinStyles() {
        tables_.styles.resize(256);
        for (const BuiltinStyle& builtin : kBuiltinStyles) {
            auto& style = tables_.styles[builtin.stc];
            if (style.defined) continue;
            style.defined = true;
            style.stk = kStkParagraph;
            style.sti = builtin.sti;
            style.name = builtin.name;
            style.istdBase = builtin.stc == kIstdNormal ? kIstdNil : kIstdNormal;
        }
    }

    // A bin table of Word 2: n + 1 FCs, then n 2-byte page numbers.
    std::vector<BinEntry> readBins(std::span<const std::uint8_t> file, std::uint32_t fc,
                                   std::uint32_t cb, const std::string& what) const {
        std::vector<BinEntry> bins;
        if (cb == 0) return bins;
        if (!FitsIn(fc, cb, file.size()) || cb < 4 || (cb - 4) % 6 != 0)
            damaged("the " + what + " bin table is damaged: it does not fit the file");
        const std::size_t n = (cb - 4) / 6;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t pn = ReadU16(file, fc + (n + 1) * 4 + 2 * i);
            if (!FitsIn(std::uint64_t{pn} * kFkpSize, kFkpSize, file.size()))
                damaged("the " + what + " table is damaged: page " + std::to_string(pn) +
                        " lies beyond the file");
            bins.push_back({pn, ReadU32(file, fc + 4 * i), ReadU32(file, fc + 4 * (i + 1))});
        }
        return bins;
    }

    void readCharacterPages(std::span<const std::uint8_t> file, std::uint32_t fc,
                            std::uint32_t cb) {
        for (const auto& [pn, binStart, binEnd] : readBins(file, fc, cb, "character property"))
            tables_.addChpxPage(file.subspan(std::size_t{pn} * kFkpSize, kFkpSize), binStart,
                                binEnd, pn, chpDelta);
        SortRuns(tables_.charRuns);
    }

    void readParagraphPages(std::span<const std::uint8_t> file, std::uint32_t fc,
                            std::uint32_t cb) {
        for (const auto& [pn, binStart, binEnd] : readBins(file, fc, cb, "paragraph property")) {
            const auto fkp = file.subspan(std::size_t{pn} * kFkpSize, kFkpSize);
            const std::size_t count = fkp[kFkpSize - 1];
            if ((count + 1) * 4 + count > kFkpSize - 1)
                damaged("the paragraph property table is damaged: page " + std::to_string(pn) +
                        " claims " + std::to_string(count) + " paragraphs");
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t fcStart = std::max(ReadU32(fkp, 4 * i), binStart);
                const std::uint32_t fcEnd = std::min(ReadU32(fkp, 4 * (i + 1)), binEnd);
                if (fcEnd <= fcStart) continue;
                std::uint16_t stc = kIstdNormal;
                const std::size_t at = std::size_t{fkp[(count + 1) * 4 + i]} * 2;
                if (at != 0) {
                    if (at + 2 > kFkpSize - 1)
                        damaged("the paragraph property table is damaged: a paragraph on page " +
                                std::to_string(pn) + " reaches beyond its page");
                    stc = fkp[at + 1];
                }
                tables_.paraRuns.push_back({fcStart, fcEnd, stc, word6::ParaDelta6{}});
            }
        }
        SortRuns(tables_.paraRuns);
    }
};

// When the formatting is damaged: the text alone, every paragraph Normal.
class PlainProperties final : public PropertySource {
public:
    explicit PlainProperties(std::string reason) : reason_(std::move(reason)) {}
    const std::string& styleName(std::uint16_t) override { return normal_; }
    ParagraphProps paragraphAt(std::uint32_t) const override { return {}; }
    void charRuns(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t,
                  std::vector<CharRun>& out) const override {
        if (fcStart < fcEnd) out.push_back(CharRun{fcStart, fcEnd, CharProps{}});
    }
    void applyPrm(std::uint16_t, std::span<const std::uint8_t>, ParagraphProps&) const override {}
    void applyPrm(std::uint16_t, std::span<const std::uint8_t>, CharProps&) const override {}
    std::vector<std::string> warnings() const override {
        return {"The formatting of this Word for Windows 2.0 document is damaged (" + reason_ +
                "), so its paragraph styles and character formats are not read."};
    }

private:
    const std::string normal_ = "Normal";
    std::string reason_;
};

// What every Word 2.0 document loses here, said beside it.
constexpr const char* kNotRead =
    "This Word for Windows 2.0 document is read without its underlining, lists, tables, "
    "headers, footers and comments.";

}  // namespace

bool IsWord2Document(std::span<const std::uint8_t> file) {
    return file.size() >= 2 && ReadU16(file, 0) == kWord2Ident;
}

std::unique_ptr<StoredDocument> ReadWord2Document(std::span<const std::uint8_t> file,
                                                  const std::string& displayName) {
    auto fail = [&](const std::string& reason) { throw SourceError(displayName, reason); };
    if (!IsWord2Document(file)) fail("is not a Word for Windows 2.0 document");
    if (file.size() < kFibSize) fail("is too short for the file information block of Word 2.0");
    const std::uint16_t flags = ReadU16(file, 10);
    if (flags & 0x0100) fail("is password-protected");
    if (flags & 0x0004)
        fail(
            "is a fast-saved Word for Windows 2.0 document, whose text this reader does not "
            "read; save it in full (or in a newer format) to convert it");
    const std::uint32_t fcMin = ReadU32(file, 24);
    const std::uint32_t fcMac = ReadU32(file, 28);
    const auto ccpText = static_cast<std::int32_t>(ReadU32(file, 52));
    if (ccpText < 0) fail("the file information block gives a negative text length");
    if (fcMin < kFibSize || fcMin > fcMac || fcMac > file.size())
        fail("the text lies outside the file");
    const auto ccpFtn = static_cast<std::int32_t>(ReadU32(file, 56));
    if (ccpFtn < 0) fail("the file information block gives a negative footnote length");
    const std::uint32_t stored = fcMac - fcMin;
    auto length = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint32_t>(ccpText), stored));
    // The footnotes follow the main text, from the CP (and FC) ccpText on.
    const auto noteLength = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint32_t>(ccpFtn), stored - length));
    const std::uint32_t fcNotes = fcMin + length;
    // The LF of the last paragraph mark would start a paragraph of its own: it is left out of
    // the CPs, so the footnotes follow straight on.
    if (length >= 2 && file[fcMin + length - 1] == '\n' && file[fcMin + length - 2] == '\r')
        --length;

    Fib fib;
    fib.wIdent = kWord2Ident;
    fib.nFib = ReadU16(file, 2);
    fib.lid = ReadU16(file, 6);
    fib.ccpText = static_cast<std::int32_t>(length);
    std::string noteDamage;
    if (noteLength > 0) {
        // PlcffndRef: n + 1 CPs and n 2-byte FRDs; PlcffndTxt: n + 1 CPs.
        const std::uint32_t fcRef = ReadU32(file, 0x64), cbRef = ReadU16(file, 0x68);
        const std::uint32_t fcTxt = ReadU32(file, 0x6A), cbTxt = ReadU16(file, 0x6E);
        if (cbRef == 0) {
            // footnote text without references: nothing to attach it to
        } else if (!FitsIn(fcRef, cbRef, file.size()) || cbRef < 4 || (cbRef - 4) % 6 != 0 ||
                   !FitsIn(fcTxt, cbTxt, file.size()) || cbTxt % 4 != 0) {
            noteDamage =
                "The footnote tables of this Word for Windows 2.0 document are damaged, so its "
                "footnotes are left out.";
        } else {
            fib.ccpFtn = static_cast<std::int32_t>(noteLength);
            fib.fcPlcffndRef = fcRef;
            fib.lcbPlcffndRef = cbRef;
            fib.fcPlcffndTxt = fcTxt;
            fib.lcbPlcffndTxt = cbTxt;
        }
    }
    const std::uint32_t total = length + static_cast<std::uint32_t>(fib.ccpFtn);
    PieceTable pieces;
    const auto addPiece = [&](std::uint32_t cpStart, std::uint32_t cpEnd, std::uint32_t fc) {
        if (cpEnd <= cpStart) return;
        Piece piece;
        piece.cpStart = cpStart;
        piece.cpEnd = cpEnd;
        piece.fcStart = fc;
        piece.compressed = true;
        pieces.pieces.push_back(piece);
    };
    addPiece(0, length, fcMin);
    addPiece(length, total, fcNotes);
    int codePage = word6::CodePageOfLanguage(fib.lid);
    const word6::UpperHalf* table = word6::CodePageTable(codePage == 0 ? 1252 : codePage);
    if (table == nullptr) table = word6::CodePageTable(1252);
    std::u16string text(total, u'\0');
    for (const Piece& piece : pieces.pieces)
        for (std::uint32_t cp = piece.cpStart; cp < piece.cpEnd; ++cp)
            text[cp] = word6::DecodeByte(*table, file[piece.fcAt(cp)]);
    std::unique_ptr<PropertySource> properties;
    try {
        properties = std::make_unique<Word2Properties>(file, *table, displayName);
    } catch (const SourceError& e) {
        properties = std::make_unique<PlainProperties>(e.reason());
    }
    auto document = BuildDocument(fib, pieces, text, file, *properties, displayName);
    if (!noteDamage.empty()) document->warn(noteDamage);
    document->warn(kNotRead);
    return document;
}

}  // namespace tagloom::doc::word2
