// Word 6.0 / Word 95 properties. The structures match Word 97's in shape, with these differences
// (the Word 6.0 file format notes): bin tables hold 2-byte page numbers and may leave their last
// pages out (cpnBteChp, cpnBtePap count them all; the missing ones follow the last named page);
// a PAPX FKP entry is 7 bytes (bOffset and a 6-byte PHE) and its PAPX is cw, then 2 * cw bytes of
// istd and grpprl; the stylesheet stores 8-byte STD bases and names as 8-bit Pascal strings with
// a terminating zero; sprms are one byte (Word6Sprm.h). Fonts come from the SttbfFfn, whose FFNs
// give the character set of each font.
#include "source/doc/word6/Word6Formatting.h"

#include <algorithm>
#include <array>

#include "base/Bytes.h"
#include "base/Utf8.h"
#include "source/BuiltinStyleNames.h"
#include "source/SourceError.h"
#include "source/doc/props/PropertyTables.h"
#include "source/doc/word6/Word6Sprm.h"

namespace tagloom::doc::word6 {

namespace {

constexpr std::size_t kBxSize = 7;
constexpr std::size_t kStdBaseSize = 8;

using Style6 = BasicStyle<ParaDelta6>;

[[noreturn]] void damaged(const std::string& displayName, const std::string& what) {
    throw SourceError(displayName, what);
}

// A bin table ([n + 1] FCs, n 2-byte page numbers), with the pages it leaves out: when the
// FIB counts more pages than the table names, the others follow the last named page, each
// answering for the FCs its own rgfc gives.
std::vector<BinEntry> readBinTable(std::span<const std::uint8_t> stream, std::uint32_t fc,
                                   std::uint32_t lcb, std::uint16_t pageCount,
                                   const std::string& what, const std::string& displayName) {
    std::vector<BinEntry> entries;
    if (lcb == 0) return entries;
    if (!FitsIn(fc, lcb, stream.size()) || lcb < 4 || (lcb - 4) % 6 != 0)
        damaged(displayName, "the " + what + " bin table is damaged: it does not fit the file");
    const std::size_t n = (lcb - 4) / 6;
    entries.reserve(std::max<std::size_t>(n, pageCount));
    const std::size_t pnStart = fc + (n + 1) * 4;
    for (std::size_t i = 0; i < n; ++i)
        entries.push_back({ReadU16(stream, pnStart + 2 * i), ReadU32(stream, fc + 4 * i),
                           ReadU32(stream, fc + 4 * (i + 1))});
    if (n == 0) return entries;
    std::uint32_t pn = entries.back().pn;
    for (std::size_t i = n; i < pageCount; ++i) {
        ++pn;
        if (!FitsIn(std::uint64_t{pn} * kFkpSize, kFkpSize, stream.size())) break;
        const auto page = stream.subspan(std::size_t{pn} * kFkpSize, kFkpSize);
        const std::size_t count = page[kFkpSize - 1];
        if (count == 0 || (count + 1) * 4 > kFkpSize - 1) break;
        entries.push_back({pn, ReadU32(page, 0), ReadU32(page, 4 * count)});
    }
    return entries;
}

std::span<const std::uint8_t> fkpPage(std::span<const std::uint8_t> stream, std::uint32_t pn,
                                      const std::string& what, const std::string& displayName) {
    if (!FitsIn(std::uint64_t{pn} * kFkpSize, kFkpSize, stream.size()))
        damaged(displayName, "the " + what + " table is damaged: page " + std::to_string(pn) +
                                 " lies beyond the WordDocument stream");
    return stream.subspan(std::size_t{pn} * kFkpSize, kFkpSize);
}

// Where runs overlap (fast-saved files leave older runs behind), the earlier one is cut.
template <typename Entry>
void cutOverlaps(std::vector<Entry>& runs) {
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        runs[i].fcEnd = std::min(runs[i].fcEnd, runs[i + 1].fcStart);
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [](const Entry& e) { return e.fcEnd <= e.fcStart; }),
               runs.end());
}

constexpr std::uint8_t kSymbolCharset = 2;

// The bytes 0x80-0xFF as the code points of the same value.
const UpperHalf& symbolCodes() {
    static const UpperHalf codes = [] {
        UpperHalf table{};
        for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char16_t>(0x80 + i);
        return table;
    }();
    return codes;
}

std::string decodeName(std::span<const std::uint8_t> bytes, const UpperHalf& table) {
    std::string out;
    for (std::uint8_t b : bytes) utf8::Append(out, DecodeByte(table, b));
    return out;
}

}  // namespace

struct Word6Formatting::Impl {
    explicit Impl(std::string displayName) : tables(std::move(displayName)) {}

    PropertyTables<ParaDelta6> tables;
    const UpperHalf* documentTable = nullptr;
    // By ftc: the code page of the font's bytes (nullptr: the document's) and whether it is a
    // symbol font.
    std::vector<const UpperHalf*> fontTables;
    std::vector<SymbolFont> symbolFonts;

    void readStylesheet(std::span<const std::uint8_t> stream, std::uint32_t fc, std::uint32_t lcb);
    void readFonts(std::span<const std::uint8_t> stream, std::uint32_t fc, std::uint32_t lcb);
    void readCharacterTable(const Word6Fib& fib, std::span<const std::uint8_t> stream);
    void readParagraphTable(const Word6Fib& fib, std::span<const std::uint8_t> stream);
    const UpperHalf* fontTable(std::int32_t ftc) const {
        return ftc >= 0 && static_cast<std::size_t>(ftc) < fontTables.size() ? fontTables[ftc]
                                                                             : nullptr;
    }
    std::span<const std::uint8_t> prmGrpprl(std::uint16_t prm, std::span<const std::uint8_t> clx,
                                            std::array<std::uint8_t, 2>& scratch) const;
};

// STSH: cbStshi, STSHI (cstd first), then per istd cbStd and the STD.
void Word6Formatting::Impl::readStylesheet(std::span<const std::uint8_t> stream, std::uint32_t fc,
                                           std::uint32_t lcb) {
    if (lcb == 0) return;
    if (!FitsIn(fc, lcb, stream.size()) || lcb < 4)
        damaged(tables.displayName, "the stylesheet is damaged: it does not fit the file");
    const auto stsh = stream.subspan(fc, lcb);
    const std::size_t cbStshi = ReadU16(stsh, 0);
    if (cbStshi < 4 || !FitsIn(2, cbStshi, stsh.size()))
        damaged(tables.displayName, "the stylesheet is damaged: its header does not fit");
    const std::size_t cstd = ReadU16(stsh, 2);
    const std::size_t cbBase = ReadU16(stsh, 4);
    if (cbBase < kStdBaseSize)
        damaged(tables.displayName, "the stylesheet is damaged: its styles are too short");
    std::size_t pos = 2 + cbStshi;
    tables.styles.reserve(std::min<std::size_t>(cstd, stsh.size() / 2));
    for (std::size_t istd = 0; istd < cstd; ++istd) {
        const std::string which = "the stylesheet is damaged: style " + std::to_string(istd);
        if (pos + 2 > stsh.size()) damaged(tables.displayName, which + " lies beyond its end");
        const std::size_t cbStd = ReadU16(stsh, pos);
        pos += 2;
        if (!FitsIn(pos, cbStd, stsh.size()))
            damaged(tables.displayName, which + " lies beyond its end");
        const auto std = stsh.subspan(pos, cbStd);
        pos += cbStd;
        Style6& style = tables.styles.emplace_back();
        if (cbStd == 0) continue;
        if (cbStd < cbBase + 1) damaged(tables.displayName, which + " is too short for its name");
        style.defined = true;
        style.sti = ReadU16(std, 0) & 0x0FFF;
        style.stk = ReadU16(std, 2) & 0x000F;
        style.istdBase = ReadU16(std, 2) >> 4;
        const std::size_t cupx = ReadU16(std, 4) & 0x000F;
        const std::size_t nameLength = std[cbBase];
        if (!FitsIn(cbBase + 1, nameLength, std.size()))
            damaged(tables.displayName, which + " reaches beyond its name");
        style.name = decodeName(std.subspan(cbBase + 1, nameLength), *documentTable);
        std::size_t at = cbBase + 1 + nameLength + 1;  // behind the terminating zero
        for (std::size_t u = 0; u < cupx; ++u) {
            at += at & 1;
            if (at + 2 > std.size()) break;  // UPXs left out at the end: nothing to apply
            const std::size_t cbUpx = ReadU16(std, at);
            if (!FitsIn(at + 2, cbUpx, std.size()))
                damaged(tables.displayName, which + " has a property list beyond its end");
            const auto upx = std.subspan(at + 2, cbUpx);
            at += 2 + cbUpx;
            if (style.stk == kStkParagraph && u == 0) {
                if (upx.size() >= 2) style.paragraph = ParaDelta6::fromGrpprl(upx.subspan(2));
            } else if ((style.stk == kStkParagraph && u == 1) ||
                       (style.stk == kStkCharacter && u == 0)) {
                style.character = CharDeltaOf(upx);
            }
        }
    }
}

// SttbfFfn: the total size, then FFNs, each cbFfnM1 and cbFfnM1 bytes more; chs at offset 4,
// the name (8-bit, zero-terminated) at offset 6.
void Word6Formatting::Impl::readFonts(std::span<const std::uint8_t> stream, std::uint32_t fc,
                                      std::uint32_t lcb) {
    if (lcb < 2 || !FitsIn(fc, lcb, stream.size())) return;  // no font table: one code page
    const auto table = stream.subspan(fc, lcb);
    std::size_t pos = 2;
    while (pos < table.size()) {
        const std::size_t size = std::size_t{table[pos]} + 1;
        if (!FitsIn(pos, size, table.size())) break;
        const std::uint8_t chs = size > 4 ? table[pos + 4] : 0;
        std::string name;
        for (std::size_t at = pos + 6; at < pos + size && table[at] != 0; ++at)
            name += static_cast<char>(table[at]);
        const SymbolFont symbol = SymbolFontNamed(name);
        symbolFonts.push_back(symbol);
        // A symbol font's bytes are glyph codes, not characters of a code page.
        fontTables.push_back(chs == kSymbolCharset || symbol != SymbolFont::None
                                 ? &symbolCodes()
                                 : CodePageTable(CodePageOfCharset(chs)));
        pos += size;
    }
}

void Word6Formatting::Impl::readCharacterTable(const Word6Fib& fib,
                                               std::span<const std::uint8_t> stream) {
    const auto bins = readBinTable(stream, fib.fib.fcPlcfBteChpx, fib.fib.lcbPlcfBteChpx,
                                   fib.cpnBteChp, "character property", tables.displayName);
    for (const auto& [pn, binStart, binEnd] : bins)
        tables.addChpxPage(fkpPage(stream, pn, "character property", tables.displayName), binStart,
                           binEnd, pn, CharDeltaOf);
    SortRuns(tables.charRuns);
    cutOverlaps(tables.charRuns);
}

// A PAPX is cw, then 2 * cw bytes: istd and grpprl.
void Word6Formatting::Impl::readParagraphTable(const Word6Fib& fib,
                                               std::span<const std::uint8_t> stream) {
    const auto bins = readBinTable(stream, fib.fib.fcPlcfBtePapx, fib.fib.lcbPlcfBtePapx,
                                   fib.cpnBtePap, "paragraph property", tables.displayName);
    for (const auto& [pn, binStart, binEnd] : bins) {
        const auto fkp = fkpPage(stream, pn, "paragraph property", tables.displayName);
        tables.addPapxPage(fkp, binStart, binEnd, pn, kBxSize, [&](std::size_t at) {
            return std::pair{at + 1, 2 * std::size_t{fkp[at]}};
        });
    }
    SortRuns(tables.paraRuns);
    cutOverlaps(tables.paraRuns);
}

// A Prm: with bit 0 clear, one sprm (bits 1-7) and its 1-byte operand (bits 8-15); with it set,
// bits 1-15 index the Prc entries at the start of the CLX.
std::span<const std::uint8_t> Word6Formatting::Impl::prmGrpprl(
    std::uint16_t prm, std::span<const std::uint8_t> clx,
    std::array<std::uint8_t, 2>& scratch) const {
    if ((prm & 1) != 0) return tables.prcs.grpprl(clx, prm >> 1);
    const auto code = static_cast<std::uint8_t>((prm >> 1) & 0x7F);
    scratch = {code, static_cast<std::uint8_t>(prm >> 8)};
    const auto size = OperandSize(code, std::span<const std::uint8_t>(scratch).subspan(1));
    if (code == 0 || !size || *size != 1) return {};
    return scratch;
}

namespace {

ListInfo listOf(const ParaDelta6& delta) {
    if (delta.nLvlAnm <= 0) return {};
    if (delta.nLvlAnm <= 9)
        return {ListKind::Numbered, delta.nLvlAnm};  // numbered headings: the outline level
    const bool bullet = delta.nLvlAnm == 11 || delta.anldNfc == 23;
    return {bullet ? ListKind::Bullets : ListKind::Numbered, 1};
}

}  // namespace

Word6Formatting::Word6Formatting(const Word6Fib& fib, std::span<const std::uint8_t> wordDocument,
                                 int documentCodePage, std::string displayName)
    : impl_(std::make_unique<Impl>(std::move(displayName))) {
    Impl& d = *impl_;
    d.documentTable = CodePageTable(documentCodePage);
    if (d.documentTable == nullptr) d.documentTable = CodePageTable(1252);
    d.readFonts(wordDocument, fib.fib.fcSttbfFfn, fib.fib.lcbSttbfFfn);
    d.readStylesheet(wordDocument, fib.fib.fcStshf, fib.fib.lcbStshf);
    d.tables.resolveStyles([](const Style6& style, std::size_t istd) {
        return style.sti == 0 ? std::string("Normal") : "Style " + std::to_string(istd);
    });
    // Text in no font of its own is in the Normal style's font.
    if (d.tables.isStyle(kIstdNormal, kStkParagraph))
        if (const UpperHalf* table = d.fontTable(d.tables.paragraphStyleChar[kIstdNormal].ftc))
            d.documentTable = table;
    d.readCharacterTable(fib, wordDocument);
    d.readParagraphTable(fib, wordDocument);
}

Word6Formatting::~Word6Formatting() = default;

std::size_t Word6Formatting::styleCount() const {
    return impl_->tables.styles.size();
}

SymbolFont Word6Formatting::symbolFont(std::int32_t ftc) const {
    const Impl& d = *impl_;
    return ftc >= 0 && static_cast<std::size_t>(ftc) < d.symbolFonts.size() ? d.symbolFonts[ftc]
                                                                            : SymbolFont::None;
}

const UpperHalf& Word6Formatting::documentTable() const {
    return *impl_->documentTable;
}

const std::string& Word6Formatting::styleName(std::uint16_t istd) {
    return impl_->tables.styleName(istd);
}

ParagraphProps Word6Formatting::paragraphAt(std::uint32_t fcMark) const {
    ParagraphProps props;
    const ParaDelta6 all = impl_->tables.paragraphDelta(fcMark, props.istd);
    props.list = listOf(all);
    props.inTable = all.inTable > 0;
    props.tableRowEnd = all.rowEnd > 0;
    props.tableDepth = props.inTable ? 1 : 0;
    return props;
}

void Word6Formatting::charRuns(std::uint32_t fcStart, std::uint32_t fcEnd,
                               std::uint16_t paragraphIstd, std::vector<CharRun>& out) const {
    impl_->tables.charRunsOf(fcStart, fcEnd, paragraphIstd, out);
}

void Word6Formatting::codePageRuns(std::uint32_t fcStart, std::uint32_t fcEnd,
                                   std::vector<CodePageRun>& out) const {
    const Impl& d = *impl_;
    const auto push = [&](std::uint32_t from, std::uint32_t to, const UpperHalf* table) {
        if (table == nullptr) table = d.documentTable;
        if (!out.empty() && out.back().fcEnd == from && out.back().table == table) {
            out.back().fcEnd = to;
        } else {
            out.push_back({from, to, table});
        }
    };
    d.tables.forEachCharRun(
        fcStart, fcEnd, [&](std::uint32_t from, std::uint32_t to, const CharDelta* direct) {
            std::int32_t ftc = direct != nullptr ? direct->ftc : -1;
            if (ftc < 0 && direct != nullptr && direct->istd >= 0 &&
                d.tables.isStyle(static_cast<std::uint16_t>(direct->istd), kStkCharacter))
                ftc = d.tables.characterStyle[static_cast<std::size_t>(direct->istd)].ftc;
            push(from, to, d.fontTable(ftc));
        });
}

void Word6Formatting::applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                               CharProps& props) const {
    std::array<std::uint8_t, 2> scratch;
    const auto grpprl = impl_->prmGrpprl(prm, clx, scratch);
    if (!grpprl.empty()) props = CharDeltaOf(grpprl).applyTo(props);
}

void Word6Formatting::applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                               ParagraphProps& props) const {
    std::array<std::uint8_t, 2> scratch;
    const auto grpprl = impl_->prmGrpprl(prm, clx, scratch);
    if (grpprl.empty()) return;
    const ParaDelta6 delta = ParaDelta6::fromGrpprl(grpprl);
    if (delta.nLvlAnm >= 0) props.list = listOf(delta);
    if (delta.inTable >= 0) props.inTable = delta.inTable > 0;
    if (delta.rowEnd >= 0) props.tableRowEnd = delta.rowEnd > 0;
    props.tableDepth = props.inTable ? 1 : 0;
}

}  // namespace tagloom::doc::word6
