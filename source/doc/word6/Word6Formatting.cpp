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
#include "source/doc/word6/Word6Sprm.h"

namespace tagloom::doc::word6 {

namespace {

constexpr std::size_t kFkpSize = 512;
constexpr std::size_t kBxSize = 7;
constexpr std::size_t kStdBaseSize = 8;
constexpr std::uint16_t kIstdNormal = 0;
constexpr std::uint16_t kIstdDefaultFont = 10;
constexpr std::uint16_t kStiUser = 0x0FFE;
constexpr std::uint8_t kSgcParagraph = 1;
constexpr std::uint8_t kSgcCharacter = 2;

struct Style6 {
    bool defined = false;
    std::string name;
    std::uint16_t sti = kStiUser;
    std::uint8_t sgc = 0;
    std::uint16_t istdBase = 0x0FFF;
    ParaDelta6 paragraph;
    CharDelta character;
};

struct CharRunEntry {
    std::uint32_t fcStart, fcEnd;
    std::uint32_t delta;  // index into Impl::charDeltas
};

struct ParaRunEntry {
    std::uint32_t fcStart, fcEnd;
    std::uint16_t istd;
    ParaDelta6 delta;
};

struct BinEntry {
    std::uint32_t pn;
    std::uint32_t fcStart, fcEnd;
};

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
    if (!fitsIn(fc, lcb, stream.size()) || lcb < 4 || (lcb - 4) % 6 != 0)
        damaged(displayName, "the " + what + " bin table is damaged: it does not fit the file");
    const std::size_t n = (lcb - 4) / 6;
    entries.reserve(std::max<std::size_t>(n, pageCount));
    const std::size_t pnStart = fc + (n + 1) * 4;
    for (std::size_t i = 0; i < n; ++i)
        entries.push_back({readU16(stream, pnStart + 2 * i), readU32(stream, fc + 4 * i),
                           readU32(stream, fc + 4 * (i + 1))});
    if (n == 0) return entries;
    std::uint32_t pn = entries.back().pn;
    for (std::size_t i = n; i < pageCount; ++i) {
        ++pn;
        if (!fitsIn(std::uint64_t{pn} * kFkpSize, kFkpSize, stream.size())) break;
        const auto page = stream.subspan(std::size_t{pn} * kFkpSize, kFkpSize);
        const std::size_t count = page[kFkpSize - 1];
        if (count == 0 || (count + 1) * 4 > kFkpSize - 1) break;
        entries.push_back({pn, readU32(page, 0), readU32(page, 4 * count)});
    }
    return entries;
}

std::span<const std::uint8_t> fkpPage(std::span<const std::uint8_t> stream, std::uint32_t pn,
                                      const std::string& what, const std::string& displayName) {
    if (!fitsIn(std::uint64_t{pn} * kFkpSize, kFkpSize, stream.size()))
        damaged(displayName, "the " + what + " table is damaged: page " + std::to_string(pn) +
                                 " lies beyond the WordDocument stream");
    return stream.subspan(std::size_t{pn} * kFkpSize, kFkpSize);
}

template <typename Entry>
void sortRuns(std::vector<Entry>& runs) {
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Entry& a, const Entry& b) { return a.fcStart < b.fcStart; });
    // Where runs overlap (fast-saved files leave older runs behind), the earlier one is cut.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        runs[i].fcEnd = std::min(runs[i].fcEnd, runs[i + 1].fcStart);
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [](const Entry& e) { return e.fcEnd <= e.fcStart; }),
               runs.end());
}

// The run holding fc, or runs.size().
template <typename Entry>
std::size_t findRun(const std::vector<Entry>& runs, std::uint32_t fc) {
    auto it =
        std::upper_bound(runs.begin(), runs.end(), fc,
                         [](std::uint32_t value, const Entry& e) { return value < e.fcStart; });
    if (it == runs.begin()) return runs.size();
    --it;
    return fc < it->fcEnd ? static_cast<std::size_t>(it - runs.begin()) : runs.size();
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
    for (std::uint8_t b : bytes) utf8::append(out, decodeByte(table, b));
    return out;
}

}  // namespace

struct Word6Formatting::Impl {
    std::string displayName;
    const UpperHalf* documentTable = nullptr;
    std::vector<Style6> styles;
    std::vector<std::string> names;
    std::vector<CharProps> paragraphStyleChar;  // by istd
    std::vector<CharDelta> characterStyle;
    std::vector<ParaDelta6> paragraphStyle;
    // By ftc: the code page of the font's bytes (nullptr: the document's) and whether it is a
    // symbol font.
    std::vector<const UpperHalf*> fontTables;
    std::vector<SymbolFont> symbolFonts;

    std::vector<CharDelta> charDeltas;
    std::vector<CharRunEntry> charRuns;
    std::vector<ParaRunEntry> paraRuns;

    mutable const std::uint8_t* prcClx = nullptr;
    mutable std::size_t prcClxSize = 0;
    mutable std::vector<std::pair<std::uint32_t, std::uint32_t>> prcs;

    bool isStyle(std::uint16_t istd, std::uint8_t sgc) const {
        return istd < styles.size() && styles[istd].defined && styles[istd].sgc == sgc;
    }

    void readStylesheet(std::span<const std::uint8_t> stream, std::uint32_t fc, std::uint32_t lcb);
    void resolveStyles();
    void readFonts(std::span<const std::uint8_t> stream, std::uint32_t fc, std::uint32_t lcb);
    void readCharacterTable(const Word6Fib& fib, std::span<const std::uint8_t> stream);
    void readParagraphTable(const Word6Fib& fib, std::span<const std::uint8_t> stream);
    CharProps styleValue(std::uint16_t paragraphIstd, std::int32_t characterIstd) const;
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
    if (!fitsIn(fc, lcb, stream.size()) || lcb < 4)
        damaged(displayName, "the stylesheet is damaged: it does not fit the file");
    const auto stsh = stream.subspan(fc, lcb);
    const std::size_t cbStshi = readU16(stsh, 0);
    if (cbStshi < 4 || !fitsIn(2, cbStshi, stsh.size()))
        damaged(displayName, "the stylesheet is damaged: its header does not fit");
    const std::size_t cstd = readU16(stsh, 2);
    const std::size_t cbBase = readU16(stsh, 4);
    if (cbBase < kStdBaseSize)
        damaged(displayName, "the stylesheet is damaged: its styles are too short");
    std::size_t pos = 2 + cbStshi;
    styles.reserve(std::min<std::size_t>(cstd, stsh.size() / 2));
    for (std::size_t istd = 0; istd < cstd; ++istd) {
        const std::string which = "the stylesheet is damaged: style " + std::to_string(istd);
        if (pos + 2 > stsh.size()) damaged(displayName, which + " lies beyond its end");
        const std::size_t cbStd = readU16(stsh, pos);
        pos += 2;
        if (!fitsIn(pos, cbStd, stsh.size())) damaged(displayName, which + " lies beyond its end");
        const auto std = stsh.subspan(pos, cbStd);
        pos += cbStd;
        Style6& style = styles.emplace_back();
        if (cbStd == 0) continue;
        if (cbStd < cbBase + 1) damaged(displayName, which + " is too short for its name");
        style.defined = true;
        style.sti = readU16(std, 0) & 0x0FFF;
        style.sgc = readU16(std, 2) & 0x000F;
        style.istdBase = readU16(std, 2) >> 4;
        const std::size_t cupx = readU16(std, 4) & 0x000F;
        const std::size_t nameLength = std[cbBase];
        if (!fitsIn(cbBase + 1, nameLength, std.size()))
            damaged(displayName, which + " reaches beyond its name");
        style.name = decodeName(std.subspan(cbBase + 1, nameLength), *documentTable);
        std::size_t at = cbBase + 1 + nameLength + 1;  // behind the terminating zero
        for (std::size_t u = 0; u < cupx; ++u) {
            at += at & 1;
            if (at + 2 > std.size()) break;  // UPXs left out at the end: nothing to apply
            const std::size_t cbUpx = readU16(std, at);
            if (!fitsIn(at + 2, cbUpx, std.size()))
                damaged(displayName, which + " has a property list beyond its end");
            const auto upx = std.subspan(at + 2, cbUpx);
            at += 2 + cbUpx;
            if (style.sgc == kSgcParagraph && u == 0) {
                if (upx.size() >= 2) style.paragraph = ParaDelta6::fromGrpprl(upx.subspan(2));
            } else if ((style.sgc == kSgcParagraph && u == 1) ||
                       (style.sgc == kSgcCharacter && u == 0)) {
                style.character = charDeltaOf(upx);
            }
        }
    }
}

// Every style combined with its base chain once; a chain that loops or names an undefined
// istd ends there.
void Word6Formatting::Impl::resolveStyles() {
    const std::size_t count = styles.size();
    names.assign(count, std::string());
    paragraphStyleChar.assign(count, CharProps{});
    characterStyle.assign(count, CharDelta{});
    paragraphStyle.assign(count, ParaDelta6{});
    std::vector<CharDelta> chainChar(count);
    std::vector<std::uint8_t> state(count, 0);  // 0 not yet, 1 on the current chain, 2 done
    std::vector<std::uint16_t> chain;
    for (std::size_t istd = 0; istd < count; ++istd) {
        if (!styles[istd].defined) continue;
        chain.clear();
        std::size_t at = istd;
        while (at < count && styles[at].defined && state[at] == 0) {
            state[at] = 1;
            chain.push_back(static_cast<std::uint16_t>(at));
            at = styles[at].istdBase;
        }
        const bool baseDone = at < count && styles[at].defined && state[at] == 2;
        CharDelta character = baseDone ? chainChar[at] : CharDelta{};
        ParaDelta6 paragraph = baseDone ? paragraphStyle[at] : ParaDelta6{};
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Style6& style = styles[*it];
            character = character.then(style.character);
            paragraph = paragraph.then(style.paragraph);
            chainChar[*it] = character;
            paragraphStyle[*it] = paragraph;
            state[*it] = 2;
        }
    }
    for (std::size_t istd = 0; istd < count; ++istd) {
        const Style6& style = styles[istd];
        if (!style.defined) continue;
        if (style.sgc == kSgcCharacter) {
            characterStyle[istd] = chainChar[istd];
            characterStyle[istd].istd = -1;
        } else {
            paragraphStyleChar[istd] = chainChar[istd].applyTo(CharProps{});
        }
        std::string name = style.name;
        if (style.sti != kStiUser && !name.empty()) {
            const std::size_t comma = name.find(',');
            const std::string shown = displayStyleName(std::string_view(name).substr(0, comma));
            name = comma == std::string::npos ? shown : shown + name.substr(comma);
        }
        if (name.empty()) name = style.sti == 0 ? "Normal" : "Style " + std::to_string(istd);
        names[istd] = std::move(name);
    }
}

// SttbfFfn: the total size, then FFNs, each cbFfnM1 and cbFfnM1 bytes more; chs at offset 4,
// the name (8-bit, zero-terminated) at offset 6.
void Word6Formatting::Impl::readFonts(std::span<const std::uint8_t> stream, std::uint32_t fc,
                                      std::uint32_t lcb) {
    if (lcb < 2 || !fitsIn(fc, lcb, stream.size())) return;  // no font table: one code page
    const auto table = stream.subspan(fc, lcb);
    std::size_t pos = 2;
    while (pos < table.size()) {
        const std::size_t size = std::size_t{table[pos]} + 1;
        if (!fitsIn(pos, size, table.size())) break;
        const std::uint8_t chs = size > 4 ? table[pos + 4] : 0;
        std::string name;
        for (std::size_t at = pos + 6; at < pos + size && table[at] != 0; ++at)
            name += static_cast<char>(table[at]);
        const SymbolFont symbol = symbolFontNamed(name);
        symbolFonts.push_back(symbol);
        // A symbol font's bytes are glyph codes, not characters of a code page.
        fontTables.push_back(chs == kSymbolCharset || symbol != SymbolFont::None
                                 ? &symbolCodes()
                                 : codePageTable(codePageOfCharset(chs)));
        pos += size;
    }
}

CharProps Word6Formatting::Impl::styleValue(std::uint16_t paragraphIstd,
                                            std::int32_t characterIstd) const {
    CharProps props = isStyle(paragraphIstd, kSgcParagraph) ? paragraphStyleChar[paragraphIstd]
                      : isStyle(kIstdNormal, kSgcParagraph) ? paragraphStyleChar[kIstdNormal]
                                                            : CharProps{};
    const std::uint16_t istd =
        characterIstd >= 0 ? static_cast<std::uint16_t>(characterIstd) : kIstdDefaultFont;
    if (isStyle(istd, kSgcCharacter)) props = characterStyle[istd].applyTo(props);
    return props;
}

// CHPX FKP: rgfc[crun + 1], rgb[crun] (word offsets of the CHPX, 0 for none), crun in the last
// byte. CHPX: cb, grpprl.
void Word6Formatting::Impl::readCharacterTable(const Word6Fib& fib,
                                               std::span<const std::uint8_t> stream) {
    const auto bins = readBinTable(stream, fib.fib.fcPlcfBteChpx, fib.fib.lcbPlcfBteChpx,
                                   fib.cpnBteChp, "character property", displayName);
    charDeltas.push_back(CharDelta{});
    std::array<std::uint32_t, 256> deltaAt{};
    for (const auto& [pn, binStart, binEnd] : bins) {
        const auto fkp = fkpPage(stream, pn, "character property", displayName);
        const std::size_t crun = fkp[kFkpSize - 1];
        if ((crun + 1) * 4 + crun > kFkpSize - 1)
            damaged(displayName, "the character property table is damaged: page " +
                                     std::to_string(pn) + " claims " + std::to_string(crun) +
                                     " runs");
        deltaAt.fill(0);
        for (std::size_t i = 0; i < crun; ++i) {
            const std::uint32_t fcStart = std::max(readU32(fkp, 4 * i), binStart);
            const std::uint32_t fcEnd = std::min(readU32(fkp, 4 * (i + 1)), binEnd);
            const std::uint8_t offset = fkp[(crun + 1) * 4 + i];
            if (fcEnd <= fcStart) continue;
            if (offset != 0 && deltaAt[offset] == 0) {
                const std::size_t at = std::size_t{offset} * 2;
                const std::size_t cb = fkp[at];
                if (at + 1 + cb > kFkpSize - 1)
                    damaged(displayName,
                            "the character property table is damaged: a CHPX on page " +
                                std::to_string(pn) + " reaches beyond its page");
                deltaAt[offset] = static_cast<std::uint32_t>(charDeltas.size());
                charDeltas.push_back(charDeltaOf(fkp.subspan(at + 1, cb)));
            }
            charRuns.push_back({fcStart, fcEnd, offset == 0 ? 0u : deltaAt[offset]});
        }
    }
    sortRuns(charRuns);
}

// PAPX FKP: rgfc[cpara + 1], rgbx[cpara] (bOffset and a 6-byte PHE), cpara in the last byte.
// PAPX: cw, then 2 * cw bytes: istd and grpprl.
void Word6Formatting::Impl::readParagraphTable(const Word6Fib& fib,
                                               std::span<const std::uint8_t> stream) {
    const auto bins = readBinTable(stream, fib.fib.fcPlcfBtePapx, fib.fib.lcbPlcfBtePapx,
                                   fib.cpnBtePap, "paragraph property", displayName);
    for (const auto& [pn, binStart, binEnd] : bins) {
        const auto fkp = fkpPage(stream, pn, "paragraph property", displayName);
        const std::size_t cpara = fkp[kFkpSize - 1];
        if ((cpara + 1) * 4 + cpara * kBxSize > kFkpSize - 1)
            damaged(displayName, "the paragraph property table is damaged: page " +
                                     std::to_string(pn) + " claims " + std::to_string(cpara) +
                                     " paragraphs");
        for (std::size_t i = 0; i < cpara; ++i) {
            const std::uint32_t fcStart = std::max(readU32(fkp, 4 * i), binStart);
            const std::uint32_t fcEnd = std::min(readU32(fkp, 4 * (i + 1)), binEnd);
            if (fcEnd <= fcStart) continue;
            ParaRunEntry run{fcStart, fcEnd, kIstdNormal, ParaDelta6{}};
            const std::size_t at = std::size_t{fkp[(cpara + 1) * 4 + i * kBxSize]} * 2;
            if (at != 0) {
                const std::size_t size = 2 * std::size_t{fkp[at]};
                if (at + 1 + size > kFkpSize - 1)
                    damaged(displayName,
                            "the paragraph property table is damaged: a PAPX on page " +
                                std::to_string(pn) + " reaches beyond its page");
                if (size >= 2) {
                    run.istd = readU16(fkp, at + 1);
                    run.delta = ParaDelta6::fromGrpprl(fkp.subspan(at + 3, size - 2));
                }
            }
            paraRuns.push_back(run);
        }
    }
    sortRuns(paraRuns);
}

// A Prm: with bit 0 clear, one sprm (bits 1-7) and its 1-byte operand (bits 8-15); with it set,
// bits 1-15 index the Prc entries at the start of the CLX.
std::span<const std::uint8_t> Word6Formatting::Impl::prmGrpprl(
    std::uint16_t prm, std::span<const std::uint8_t> clx,
    std::array<std::uint8_t, 2>& scratch) const {
    if ((prm & 1) == 0) {
        const auto code = static_cast<std::uint8_t>((prm >> 1) & 0x7F);
        scratch = {code, static_cast<std::uint8_t>(prm >> 8)};
        const auto size = operandSize(code, std::span<const std::uint8_t>(scratch).subspan(1));
        if (code == 0 || !size || *size != 1) return {};
        return scratch;
    }
    if (prcClx != clx.data() || prcClxSize != clx.size()) {
        prcs.clear();
        std::size_t pos = 0;
        while (pos + 3 <= clx.size() && clx[pos] == 0x01) {
            const auto cb = static_cast<std::int16_t>(readU16(clx, pos + 1));
            if (cb < 0 || !fitsIn(pos + 3, static_cast<std::size_t>(cb), clx.size())) break;
            prcs.emplace_back(static_cast<std::uint32_t>(pos + 3), static_cast<std::uint32_t>(cb));
            pos += 3 + static_cast<std::size_t>(cb);
        }
        prcClx = clx.data();
        prcClxSize = clx.size();
    }
    const std::size_t igrpprl = prm >> 1;
    if (igrpprl >= prcs.size()) return {};
    return clx.subspan(prcs[igrpprl].first, prcs[igrpprl].second);
}

namespace {

ListInfo listOf(const ParaDelta6& delta) {
    if (delta.nLvlAnm <= 0) return {};
    if (delta.nLvlAnm <= 9) return {3, delta.nLvlAnm};  // numbered headings: the outline level
    const bool bullet = delta.nLvlAnm == 11 || delta.anldNfc == 23;
    return {bullet ? 2 : 3, 1};
}

}  // namespace

Word6Formatting::Word6Formatting(const Word6Fib& fib, std::span<const std::uint8_t> wordDocument,
                                 int documentCodePage, std::string displayName)
    : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.displayName = std::move(displayName);
    d.documentTable = codePageTable(documentCodePage);
    if (d.documentTable == nullptr) d.documentTable = codePageTable(1252);
    d.readFonts(wordDocument, fib.fib.fcSttbfFfn, fib.fib.lcbSttbfFfn);
    d.readStylesheet(wordDocument, fib.fib.fcStshf, fib.fib.lcbStshf);
    d.resolveStyles();
    // Text in no font of its own is in the Normal style's font.
    if (d.isStyle(kIstdNormal, kSgcParagraph))
        if (const UpperHalf* table = d.fontTable(d.paragraphStyleChar[kIstdNormal].ftc))
            d.documentTable = table;
    d.readCharacterTable(fib, wordDocument);
    d.readParagraphTable(fib, wordDocument);
}

Word6Formatting::~Word6Formatting() = default;

std::size_t Word6Formatting::styleCount() const {
    return impl_->styles.size();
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
    const Impl& d = *impl_;
    static const std::string kNormal = "Normal";
    if (istd < d.styles.size() && d.styles[istd].defined) return d.names[istd];
    if (!d.styles.empty() && d.styles[kIstdNormal].defined) return d.names[kIstdNormal];
    return kNormal;
}

ParagraphProps Word6Formatting::paragraphAt(std::uint32_t fcMark) const {
    const Impl& d = *impl_;
    ParagraphProps props;
    ParaDelta6 direct;
    const std::size_t run = findRun(d.paraRuns, fcMark);
    if (run < d.paraRuns.size()) {
        props.istd = d.paraRuns[run].istd;
        direct = d.paraRuns[run].delta;
    }
    const ParaDelta6 style = d.isStyle(props.istd, kSgcParagraph)    ? d.paragraphStyle[props.istd]
                             : d.isStyle(kIstdNormal, kSgcParagraph) ? d.paragraphStyle[kIstdNormal]
                                                                     : ParaDelta6{};
    const ParaDelta6 all = style.then(direct);
    props.list = listOf(all);
    props.inTable = all.inTable > 0;
    props.tableRowEnd = all.rowEnd > 0;
    props.tableDepth = props.inTable ? 1 : 0;
    return props;
}

void Word6Formatting::charRuns(std::uint32_t fcStart, std::uint32_t fcEnd,
                               std::uint16_t paragraphIstd, std::vector<CharRun>& out) const {
    const Impl& d = *impl_;
    if (fcStart >= fcEnd) return;
    const auto& runs = d.charRuns;
    const CharProps plain = d.styleValue(paragraphIstd, -1);
    std::size_t idx =
        static_cast<std::size_t>(std::upper_bound(runs.begin(), runs.end(), fcStart,
                                                  [](std::uint32_t value, const CharRunEntry& e) {
                                                      return value < e.fcStart;
                                                  }) -
                                 runs.begin());
    if (idx > 0) --idx;
    const std::size_t firstOut = out.size();
    std::uint32_t pos = fcStart;
    while (pos < fcEnd) {
        while (idx < runs.size() && runs[idx].fcEnd <= pos) ++idx;
        CharProps props;
        std::uint32_t end;
        if (idx < runs.size() && runs[idx].fcStart <= pos) {
            const CharDelta& direct = d.charDeltas[runs[idx].delta];
            props =
                direct.applyTo(direct.istd >= 0 ? d.styleValue(paragraphIstd, direct.istd) : plain);
            end = std::min(runs[idx].fcEnd, fcEnd);
        } else {
            props = plain;
            end = idx < runs.size() ? std::min(runs[idx].fcStart, fcEnd) : fcEnd;
        }
        if (out.size() > firstOut && out.back().fcEnd == pos && out.back().props == props) {
            out.back().fcEnd = end;
        } else {
            out.push_back(CharRun{pos, end, props});
        }
        pos = end;
    }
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
    const auto& runs = d.charRuns;
    std::size_t idx =
        static_cast<std::size_t>(std::upper_bound(runs.begin(), runs.end(), fcStart,
                                                  [](std::uint32_t value, const CharRunEntry& e) {
                                                      return value < e.fcStart;
                                                  }) -
                                 runs.begin());
    if (idx > 0) --idx;
    std::uint32_t pos = fcStart;
    while (pos < fcEnd) {
        while (idx < runs.size() && runs[idx].fcEnd <= pos) ++idx;
        if (idx < runs.size() && runs[idx].fcStart <= pos) {
            const CharDelta& direct = d.charDeltas[runs[idx].delta];
            std::int32_t ftc = direct.ftc;
            if (ftc < 0 && direct.istd >= 0 &&
                d.isStyle(static_cast<std::uint16_t>(direct.istd), kSgcCharacter))
                ftc = d.characterStyle[static_cast<std::size_t>(direct.istd)].ftc;
            const std::uint32_t end = std::min(runs[idx].fcEnd, fcEnd);
            push(pos, end, d.fontTable(ftc));
            pos = end;
        } else {
            const std::uint32_t end =
                idx < runs.size() ? std::min(runs[idx].fcStart, fcEnd) : fcEnd;
            push(pos, end, nullptr);
            pos = end;
        }
    }
}

void Word6Formatting::applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                               CharProps& props) const {
    std::array<std::uint8_t, 2> scratch;
    const auto grpprl = impl_->prmGrpprl(prm, clx, scratch);
    if (!grpprl.empty()) props = charDeltaOf(grpprl).applyTo(props);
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
