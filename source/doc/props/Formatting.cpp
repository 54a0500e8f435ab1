// Reads the stylesheet, the CHPX and PAPX bin tables with their FKPs and the list tables into
// sorted arrays, so that every question afterwards is a binary search and a few table reads.
//
// What is read: paragraph style, list (sprmPIlfo, sprmPIlvl, directly or through the style
// chain), table membership and depth (sprmPFInTable, sprmPFTtp, sprmPItap, sprmPDtap and
// their inner-table forms); bold, italic, small caps, hidden (toggle properties), underline
// kind, character style, fSpec and fOle2, resolved paragraph style → character style → direct
// formatting. Not read: sprmPHugePapx (its grpprl lies in the Data stream), revision marks,
// complex-script variants (sprmCFBoldBi ...), and the formats of Word 6/95 files.
#include "source/doc/props/Formatting.h"

#include <algorithm>
#include <array>

#include "base/Bytes.h"
#include "source/BuiltinStyleNames.h"
#include "source/SourceError.h"
#include "source/doc/props/ListTables.h"
#include "source/doc/props/Properties.h"
#include "source/doc/props/Stylesheet.h"

namespace tagloom::doc {

namespace {

constexpr std::size_t kFkpSize = 512;   // [MS-DOC] ChpxFkp, PapxFkp: one 512-byte page
constexpr std::size_t kBxPapSize = 13;  // BxPap: bOffset and a 12-byte PHE
constexpr std::uint16_t kIstdNormal = 0;
// Default Paragraph Font: the character style of text without sprmCIstd.
constexpr std::uint16_t kIstdDefaultFont = 10;

struct CharRunEntry {
    std::uint32_t fcStart, fcEnd;
    std::uint32_t delta;  // index into Impl::charDeltas
};

struct ParaRunEntry {
    std::uint32_t fcStart, fcEnd;
    std::uint16_t istd;
    ParaDelta delta;
};

// One entry of a PlcBteChpx or PlcBtePapx ([MS-DOC] PlcBteChpx, PlcBtePapx): the FKP's page in the
// WordDocument stream (the low 22 bits of PnFkpChpx/PnFkpPapx) and the FCs it answers for.
struct BinEntry {
    std::uint32_t pn;
    std::uint32_t fcStart, fcEnd;
};

std::vector<BinEntry> readBinTable(std::span<const std::uint8_t> table, std::uint32_t fc,
                                   std::uint32_t lcb, const std::string& what,
                                   const std::string& displayName) {
    std::vector<BinEntry> entries;
    if (lcb == 0) return entries;
    if (!fitsIn(fc, lcb, table.size()) || lcb < 4 || (lcb - 4) % 8 != 0) {
        throw SourceError(
            displayName, "the " + what + " bin table is damaged: it does not fit the table stream");
    }
    const std::size_t n = (lcb - 4) / 8;
    entries.reserve(n);
    const std::size_t pnStart = fc + (n + 1) * 4;
    for (std::size_t i = 0; i < n; ++i) {
        entries.push_back({readU32(table, pnStart + 4 * i) & 0x3FFFFF, readU32(table, fc + 4 * i),
                           readU32(table, fc + 4 * (i + 1))});
    }
    return entries;
}

// True when the page pn is an FKP that can answer for [binStart, binEnd): its entry count
// fits the page (entrySize bytes per entry besides its FC), its FCs rise, and they reach into
// the bin's range. Text or another structure passes this only by a rare accident.
bool pageAnswers(std::span<const std::uint8_t> wordDocument, std::uint64_t pn,
                 std::size_t entrySize, std::uint32_t binStart, std::uint32_t binEnd) {
    if (!fitsIn(pn * kFkpSize, kFkpSize, wordDocument.size())) return false;
    const auto page = wordDocument.subspan(static_cast<std::size_t>(pn) * kFkpSize, kFkpSize);
    const std::size_t count = page[kFkpSize - 1];
    if (count == 0 || (count + 1) * 4 + count * entrySize > kFkpSize - 1) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (readU32(page, 4 * (i + 1)) < readU32(page, 4 * i)) return false;
    }
    return readU32(page, 0) < binEnd && readU32(page, 4 * count) > binStart;
}

// Finds each bin's FKP page. Some writers store the page numbers of files over 32 MiB cut to
// their low 16 bits; such a number points beyond the stream or at a page that is no FKP,
// while adding a multiple of 65,536 finds the page meant. Those are repaired and counted in
// a warning. In a stream that large, a page that no repair finds is left out (an empty
// span) with a warning; in a smaller one it is read as it is, and its checks decide.
std::vector<std::span<const std::uint8_t>> fkpPages(std::span<const std::uint8_t> wordDocument,
                                                    const std::vector<BinEntry>& bins,
                                                    std::size_t entrySize, const std::string& what,
                                                    const std::string& displayName,
                                                    std::vector<std::string>& warnings) {
    constexpr std::uint64_t kCut = 0x10000;
    std::vector<std::span<const std::uint8_t>> pages;
    pages.reserve(bins.size());
    std::size_t repaired = 0, lost = 0;
    for (const BinEntry& bin : bins) {
        std::uint64_t pn = bin.pn;
        if (!pageAnswers(wordDocument, pn, entrySize, bin.fcStart, bin.fcEnd)) {
            ++lost;
            for (std::uint64_t candidate = (pn & (kCut - 1)) + kCut;
                 fitsIn(candidate * kFkpSize, kFkpSize, wordDocument.size()); candidate += kCut) {
                if (candidate != pn &&
                    pageAnswers(wordDocument, candidate, entrySize, bin.fcStart, bin.fcEnd)) {
                    pn = candidate;
                    ++repaired;
                    --lost;
                    break;
                }
            }
        }
        const bool cutPossible = wordDocument.size() > kCut * kFkpSize;
        if (pn == bin.pn && cutPossible &&
            !pageAnswers(wordDocument, pn, entrySize, bin.fcStart, bin.fcEnd)) {
            pages.emplace_back();  // its text keeps the styles' formatting alone
            continue;
        }
        if (!fitsIn(pn * kFkpSize, kFkpSize, wordDocument.size())) {
            throw SourceError(displayName, "the " + what + " table is damaged: page " +
                                               std::to_string(pn) +
                                               " lies beyond the WordDocument stream");
        }
        pages.push_back(wordDocument.subspan(static_cast<std::size_t>(pn) * kFkpSize, kFkpSize));
    }
    if (repaired > 0) {
        warnings.push_back("the " + what + " table names " + std::to_string(repaired) +
                           " of its pages by the low 16 bits of their numbers only, as some " +
                           "writers do in files over 32 MiB; they were found by their full " +
                           "numbers");
    }
    if (lost > 0 && wordDocument.size() > kCut * kFkpSize) {
        warnings.push_back("the " + what + " table names " + std::to_string(lost) +
                           " pages that hold no property runs for their text, and no repair " +
                           "finds them: their text keeps only the formatting of its styles");
    }
    return pages;
}

template <typename Entry>
void sortRuns(std::vector<Entry>& runs) {
    const auto byStart = [](const Entry& a, const Entry& b) { return a.fcStart < b.fcStart; };
    if (!std::is_sorted(runs.begin(), runs.end(), byStart))
        std::stable_sort(runs.begin(), runs.end(), byStart);
}

// Index of the run holding fc, or runs.size().
template <typename Entry>
std::size_t findRun(const std::vector<Entry>& runs, std::uint32_t fc) {
    auto it =
        std::upper_bound(runs.begin(), runs.end(), fc,
                         [](std::uint32_t value, const Entry& e) { return value < e.fcStart; });
    if (it == runs.begin()) return runs.size();
    --it;
    return fc < it->fcEnd ? static_cast<std::size_t>(it - runs.begin()) : runs.size();
}

// The internal name of a built-in style by its sti ([MS-DOC] StdfBase.sti), for
// stylesheets that leave the names of built-in styles out; an empty string for other stis.
std::string builtinStyleName(std::uint16_t sti) {
    // clang-format off
    static const char* const kNames[] = {
        "Normal", "heading 1", "heading 2", "heading 3", "heading 4", "heading 5", "heading 6",
        "heading 7", "heading 8", "heading 9", "index 1", "index 2", "index 3", "index 4", "index 5",
        "index 6", "index 7", "index 8", "index 9", "toc 1", "toc 2", "toc 3", "toc 4", "toc 5",
        "toc 6", "toc 7", "toc 8", "toc 9", "Normal Indent", "footnote text", "annotation text",
        "header", "footer", "index heading", "caption", "table of figures", "envelope address",
        "envelope return", "footnote reference", "annotation reference", "line number",
        "page number", "endnote reference", "endnote text", "table of authorities", "macro",
        "toa heading", "List", "List Bullet", "List Number", "List 2", "List 3", "List 4", "List 5",
        "List Bullet 2", "List Bullet 3", "List Bullet 4", "List Bullet 5", "List Number 2",
        "List Number 3", "List Number 4", "List Number 5", "Title", "Closing", "Signature",
        "Default Paragraph Font", "Body Text", "Body Text Indent", "List Continue",
        "List Continue 2", "List Continue 3", "List Continue 4", "List Continue 5",
        "Message Header", "Subtitle"};
    // clang-format on
    return sti < std::size(kNames) ? kNames[sti] : "";
}

}  // namespace

struct Formatting::Impl {
    std::string displayName;
    std::vector<Style> styles;
    ListTables lists;

    std::vector<std::string> names;  // display names by istd
    std::vector<CharProps>
        paragraphStyleChar;  // by istd: the character properties a paragraph style gives
    std::vector<CharDelta> characterStyle;  // by istd: a character style's chain, composed
    std::vector<ParaDelta> paragraphStyle;  // by istd: a paragraph style's chain, composed

    std::vector<SymbolFont> fonts;  // by ftc
    std::vector<std::string> warnings;

    std::vector<CharDelta> charDeltas;
    std::vector<CharRunEntry> charRuns;
    std::vector<ParaRunEntry> paraRuns;

    // The Prc entries of the last CLX applyPrm saw: offset and size of each grpprl.
    mutable const std::uint8_t* prcClx = nullptr;
    mutable std::size_t prcClxSize = 0;
    mutable std::vector<std::pair<std::uint32_t, std::uint32_t>> prcs;

    void resolveStyles();
    void readFonts(const Fib& fib, std::span<const std::uint8_t> table);
    void readCharacterTable(const Fib& fib, std::span<const std::uint8_t> wordDocument,
                            std::span<const std::uint8_t> table);
    void readParagraphTable(const Fib& fib, std::span<const std::uint8_t> wordDocument,
                            std::span<const std::uint8_t> table);
    bool isStyle(std::uint16_t istd, std::uint8_t stk) const {
        return istd < styles.size() && styles[istd].defined && styles[istd].stk == stk;
    }
    CharProps styleValue(std::uint16_t paragraphIstd, std::int32_t characterIstd) const;
    std::span<const std::uint8_t> prmGrpprl(std::uint16_t prm, std::span<const std::uint8_t> clx,
                                            std::array<std::uint8_t, 3>& scratch) const;
};

// Combines every style with its base chain once. A chain that loops, or names an undefined
// istd, ends there: the style is read as if it had no further base.
void Formatting::Impl::resolveStyles() {
    const std::size_t count = styles.size();
    names.resize(count);
    paragraphStyleChar.assign(count, CharProps{});
    characterStyle.assign(count, CharDelta{});
    paragraphStyle.assign(count, ParaDelta{});
    std::vector<CharDelta> chainChar(count);    // the chain's character delta, from its root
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
        ParaDelta paragraph = baseDone ? paragraphStyle[at] : ParaDelta{};
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Style& style = styles[*it];
            character = character.then(style.character);
            paragraph = paragraph.then(style.paragraph);
            chainChar[*it] = character;
            paragraphStyle[*it] = paragraph;
            state[*it] = 2;
        }
    }
    for (std::size_t istd = 0; istd < count; ++istd) {
        const Style& style = styles[istd];
        if (!style.defined) continue;
        if (style.stk == kStkCharacter) {
            characterStyle[istd] = chainChar[istd];
            characterStyle[istd].istd = -1;
        } else {
            paragraphStyleChar[istd] = chainChar[istd].applyTo(CharProps{});
        }
        // Built-in styles are stored under internal names ("heading 1"); Word shows them
        // capitalised. Aliases follow the name after a comma ("heading 1,h1") and stay as stored.
        std::string name = style.name;
        if (style.sti != kStiUser && !name.empty()) {
            const std::size_t comma = name.find(',');
            const std::string shown = displayStyleName(std::string_view(name).substr(0, comma));
            name = comma == std::string::npos ? shown : shown + name.substr(comma);
        }
        if (name.empty()) name = displayStyleName(builtinStyleName(style.sti));
        if (name.empty()) name = "Style " + std::to_string(istd);
        names[istd] = std::move(name);
    }
}

CharProps Formatting::Impl::styleValue(std::uint16_t paragraphIstd,
                                       std::int32_t characterIstd) const {
    CharProps props = isStyle(paragraphIstd, kStkParagraph) ? paragraphStyleChar[paragraphIstd]
                      : isStyle(kIstdNormal, kStkParagraph) ? paragraphStyleChar[kIstdNormal]
                                                            : CharProps{};
    const std::uint16_t istd =
        characterIstd >= 0 ? static_cast<std::uint16_t>(characterIstd) : kIstdDefaultFont;
    if (isStyle(istd, kStkCharacter)) props = characterStyle[istd].applyTo(props);
    return props;
}

// [MS-DOC] ChpxFkp: rgfc[crun + 1], rgb[crun] (word offsets of the Chpx, 0 for none),
// crun in the last byte. Chpx: cb, grpprl.
void Formatting::Impl::readCharacterTable(const Fib& fib,
                                          std::span<const std::uint8_t> wordDocument,
                                          std::span<const std::uint8_t> table) {
    const auto bins = readBinTable(table, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx,
                                   "character property", displayName);
    const auto pages = fkpPages(wordDocument, bins, 1, "character property", displayName, warnings);
    charDeltas.push_back(CharDelta{});  // index 0: no direct formatting
    std::array<std::uint32_t, 256> deltaAt{};
    for (std::size_t b = 0; b < bins.size(); ++b) {
        const auto fkp = pages[b];
        if (fkp.empty()) continue;
        const std::uint32_t binStart = bins[b].fcStart, binEnd = bins[b].fcEnd;
        const std::size_t pn =
            static_cast<std::size_t>(fkp.data() - wordDocument.data()) / kFkpSize;
        const std::size_t crun = fkp[kFkpSize - 1];
        if ((crun + 1) * 4 + crun > kFkpSize - 1) {
            throw SourceError(displayName, "the character property table is damaged: page " +
                                               std::to_string(pn) + " claims " +
                                               std::to_string(crun) + " runs");
        }
        deltaAt.fill(0);
        for (std::size_t i = 0; i < crun; ++i) {
            // The bin table decides which page answers for an FC; fast-saved files leave
            // runs on older pages that later pages supersede.
            const std::uint32_t fcStart = std::max(readU32(fkp, 4 * i), binStart);
            const std::uint32_t fcEnd = std::min(readU32(fkp, 4 * (i + 1)), binEnd);
            const std::uint8_t offset = fkp[(crun + 1) * 4 + i];
            if (fcEnd <= fcStart) continue;
            if (offset != 0 && deltaAt[offset] == 0) {
                const std::size_t at = std::size_t{offset} * 2;
                const std::size_t cb = fkp[at];
                if (at + 1 + cb > kFkpSize - 1) {
                    throw SourceError(displayName,
                                      "the character property table is damaged: a CHPX on page " +
                                          std::to_string(pn) + " reaches beyond its page");
                }
                deltaAt[offset] = static_cast<std::uint32_t>(charDeltas.size());
                charDeltas.push_back(CharDelta::fromGrpprl(fkp.subspan(at + 1, cb)));
            }
            charRuns.push_back({fcStart, fcEnd, offset == 0 ? 0u : deltaAt[offset]});
        }
    }
    sortRuns(charRuns);
}

// [MS-DOC] PapxFkp: rgfc[cpara + 1], rgbx[cpara] (BxPap), cpara in the last byte.
// PapxInFkp at 2 * bOffset: cb; when cb is 0, cb' follows and the GrpPrlAndIstd holds 2 * cb'
// bytes, else 2 * cb - 1. GrpPrlAndIstd: istd, grpprl.
void Formatting::Impl::readParagraphTable(const Fib& fib,
                                          std::span<const std::uint8_t> wordDocument,
                                          std::span<const std::uint8_t> table) {
    const auto bins = readBinTable(table, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx,
                                   "paragraph property", displayName);
    const auto pages =
        fkpPages(wordDocument, bins, kBxPapSize, "paragraph property", displayName, warnings);
    for (std::size_t b = 0; b < bins.size(); ++b) {
        const auto fkp = pages[b];
        if (fkp.empty()) continue;
        const std::uint32_t binStart = bins[b].fcStart, binEnd = bins[b].fcEnd;
        const std::size_t pn =
            static_cast<std::size_t>(fkp.data() - wordDocument.data()) / kFkpSize;
        const std::size_t cpara = fkp[kFkpSize - 1];
        if ((cpara + 1) * 4 + cpara * kBxPapSize > kFkpSize - 1) {
            throw SourceError(displayName, "the paragraph property table is damaged: page " +
                                               std::to_string(pn) + " claims " +
                                               std::to_string(cpara) + " paragraphs");
        }
        for (std::size_t i = 0; i < cpara; ++i) {
            const std::uint32_t fcStart = std::max(readU32(fkp, 4 * i), binStart);
            const std::uint32_t fcEnd = std::min(readU32(fkp, 4 * (i + 1)), binEnd);
            if (fcEnd <= fcStart) continue;
            ParaRunEntry run{fcStart, fcEnd, kIstdNormal, ParaDelta{}};
            const std::size_t at = std::size_t{fkp[(cpara + 1) * 4 + i * kBxPapSize]} * 2;
            if (at != 0) {
                std::size_t start = at + 1;
                std::size_t size = fkp[at] != 0 ? 2 * std::size_t{fkp[at]} - 1 : 0;
                if (fkp[at] == 0) {
                    start = at + 2;
                    size = 2 * std::size_t{fkp[at + 1]};
                }
                if (start + size > kFkpSize - 1) {
                    throw SourceError(displayName,
                                      "the paragraph property table is damaged: a PAPX on page " +
                                          std::to_string(pn) + " reaches beyond its page");
                }
                if (size >= 2) {
                    run.istd = readU16(fkp, start);
                    run.delta = ParaDelta::fromGrpprl(fkp.subspan(start + 2, size - 2));
                }
            }
            paraRuns.push_back(run);
        }
    }
    sortRuns(paraRuns);
}

Formatting::Formatting(const Fib& fib, std::span<const std::uint8_t> wordDocument,
                       std::span<const std::uint8_t> table, std::string displayName)
    : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.displayName = std::move(displayName);
    d.styles = readStylesheet(table, fib.fcStshf, fib.lcbStshf, d.displayName);
    d.resolveStyles();
    try {
        d.lists = ListTables(table, fib.fcPlfLst, fib.lcbPlfLst, fib.fcPlfLfo, fib.lcbPlfLfo,
                             d.displayName);
    } catch (const SourceError& e) {
        // A damaged list table costs the lists, not the document: its paragraphs read as
        // paragraphs outside any list, as they do when an ilfo names no list.
        d.lists = ListTables{};
        d.warnings.push_back(std::string("the list tables are damaged, so no paragraph is in a "
                                         "list (") +
                             e.reason() + ")");
    }
    d.readFonts(fib, table);
    d.readCharacterTable(fib, wordDocument, table);
    d.readParagraphTable(fib, wordDocument, table);
}

// [MS-DOC] SttbfFfn: an STTB of FFN records, each behind its length byte; the font's name
// (xszFfn, UTF-16, zero-terminated) starts 39 bytes into the FFN, behind ffid, wWeight, chs,
// ixchSzAlt, panose and fs. Only whether a font is a symbol font matters here.
void Formatting::Impl::readFonts(const Fib& fib, std::span<const std::uint8_t> table) {
    if (fib.lcbSttbfFfn == 0) return;
    if (!fitsIn(fib.fcSttbfFfn, fib.lcbSttbfFfn, table.size()) || fib.lcbSttbfFfn < 4) {
        warnings.push_back(
            "the font table lies outside the table stream; symbol fonts read as "
            "text");
        return;
    }
    const auto sttb = table.subspan(fib.fcSttbfFfn, fib.lcbSttbfFfn);
    std::size_t pos = 0;
    const bool extended = readU16(sttb, 0) == 0xFFFF;
    if (extended) pos += 2;
    if (pos + 4 > sttb.size()) return;
    const std::size_t count = readU16(sttb, pos);
    pos += 4;  // cData, cbExtra
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t size = 0;
        if (extended) {
            if (pos + 2 > sttb.size()) break;
            size = readU16(sttb, pos);
            pos += 2;
        } else {
            if (pos + 1 > sttb.size()) break;
            size = sttb[pos++];
        }
        if (!fitsIn(pos, size, sttb.size())) {
            warnings.push_back("the font table is cut short; symbol fonts after font " +
                               std::to_string(i) + " read as text");
            break;
        }
        std::string name;
        for (std::size_t at = pos + 39; at + 1 < pos + size; at += 2) {
            const std::uint16_t c = readU16(sttb, at);
            if (c == 0) break;
            name += c < 0x80 ? static_cast<char>(c) : '?';
        }
        fonts.push_back(symbolFontNamed(name));
        pos += size;
    }
}

SymbolFont Formatting::symbolFont(std::int32_t ftc) const {
    const Impl& d = *impl_;
    return ftc >= 0 && static_cast<std::size_t>(ftc) < d.fonts.size() ? d.fonts[ftc]
                                                                      : SymbolFont::None;
}

const std::vector<std::string>& Formatting::warnings() const {
    return impl_->warnings;
}

Formatting::~Formatting() = default;
Formatting::Formatting(Formatting&&) noexcept = default;
Formatting& Formatting::operator=(Formatting&&) noexcept = default;

std::size_t Formatting::styleCount() const {
    return impl_->styles.size();
}

std::string Formatting::styleName(std::uint16_t istd) const {
    const Impl& d = *impl_;
    if (istd < d.styles.size() && d.styles[istd].defined) return d.names[istd];
    if (!d.styles.empty() && d.styles[kIstdNormal].defined) return d.names[kIstdNormal];
    return "Normal";
}

ParagraphProps Formatting::paragraphAt(std::uint32_t fcMark) const {
    const Impl& d = *impl_;
    ParagraphProps props;
    ParaDelta direct;
    const std::size_t run = findRun(d.paraRuns, fcMark);
    if (run < d.paraRuns.size()) {
        props.istd = d.paraRuns[run].istd;
        direct = d.paraRuns[run].delta;
    }
    const ParaDelta style = d.isStyle(props.istd, kStkParagraph)    ? d.paragraphStyle[props.istd]
                            : d.isStyle(kIstdNormal, kStkParagraph) ? d.paragraphStyle[kIstdNormal]
                                                                    : ParaDelta{};
    const ParaDelta all = style.then(direct);
    props.ilfo = all.ilfo > 0 ? static_cast<std::uint16_t>(all.ilfo) : 0;
    if (all.ilfo > 0)
        props.list =
            d.lists.listInfo(static_cast<std::uint32_t>(all.ilfo), std::max<int>(all.ilvl, 0));
    props.inTable = all.inTable > 0;
    props.tableRowEnd = all.rowEnd > 0;
    std::int64_t depth =
        (all.itap >= 0 ? all.itap : (props.inTable ? 1 : 0)) + std::int64_t{all.dtap};
    if (props.inTable && depth < 1) depth = 1;
    props.tableDepth = static_cast<std::int32_t>(std::clamp<std::int64_t>(depth, 0, 64));
    if (props.tableDepth > 0) props.inTable = true;
    return props;
}

void Formatting::charRuns(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t paragraphIstd,
                          std::vector<CharRun>& out) const {
    const Impl& d = *impl_;
    if (fcStart >= fcEnd) return;
    const auto& runs = d.charRuns;
    const CharProps plain = d.styleValue(paragraphIstd, -1);
    // The first run that may hold fcStart: the last one starting at or before it.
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
            props = plain;  // not covered by any FKP: the styles alone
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

// The grpprl a Prm stands for. Prm0 ([MS-DOC] 2.9.215): isprm picks the sprm from a fixed
// table, val is its operand; only the sprms this reader uses are mapped, into scratch. Prm1
// ([MS-DOC] Prm1): igrpprl indexes the Prc entries at the start of the CLX (clxt 0x01,
// cbGrpprl, GrpPrl), which are scanned once per CLX. Empty when the Prm applies nothing.
std::span<const std::uint8_t> Formatting::Impl::prmGrpprl(
    std::uint16_t prm, std::span<const std::uint8_t> clx,
    std::array<std::uint8_t, 3>& scratch) const {
    if ((prm & 1) == 0) {
        const std::uint8_t isprm = (prm >> 1) & 0x7F;
        std::uint16_t code = 0;
        switch (isprm) {
            case 0x0C:
                code = sprm::PIlvl;
                break;
            case 0x18:
                code = sprm::PFInTable;
                break;
            case 0x19:
                code = sprm::PFTtp;
                break;
            case 0x41:
                code = sprm::CFRMarkDel;
                break;
            case 0x4B:
                code = sprm::CFOle2;
                break;
            case 0x55:
                code = sprm::CFBold;
                break;
            case 0x56:
                code = sprm::CFItalic;
                break;
            case 0x5A:
                code = sprm::CFSmallCaps;
                break;
            case 0x5C:
                code = sprm::CFVanish;
                break;
            case 0x5E:
                code = sprm::CKul;
                break;
            default:
                return {};
        }
        scratch = {static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8),
                   static_cast<std::uint8_t>(prm >> 8)};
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
    if (igrpprl >= prcs.size()) return {};  // names no Prc: nothing to apply
    return clx.subspan(prcs[igrpprl].first, prcs[igrpprl].second);
}

void Formatting::applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                          CharProps& props) const {
    std::array<std::uint8_t, 3> scratch;
    const auto grpprl = impl_->prmGrpprl(prm, clx, scratch);
    if (!grpprl.empty()) props = CharDelta::fromGrpprl(grpprl).applyTo(props);
}

void Formatting::applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                          ParagraphProps& props) const {
    const Impl& d = *impl_;
    std::array<std::uint8_t, 3> scratch;
    const auto grpprl = d.prmGrpprl(prm, clx, scratch);
    if (grpprl.empty()) return;
    const ParaDelta delta = ParaDelta::fromGrpprl(grpprl);
    if (delta.ilfo >= 0 || delta.ilvl >= 0) {
        props.ilfo = delta.ilfo >= 0 ? static_cast<std::uint16_t>(delta.ilfo) : props.ilfo;
        const int ilvl = delta.ilvl >= 0 ? delta.ilvl : std::max(props.list.level - 1, 0);
        props.list = props.ilfo > 0 ? d.lists.listInfo(props.ilfo, ilvl) : ListInfo{};
    }
    if (delta.inTable >= 0) props.inTable = delta.inTable > 0;
    if (delta.rowEnd >= 0) props.tableRowEnd = delta.rowEnd > 0;
    std::int64_t depth = delta.itap >= 0 ? delta.itap : props.tableDepth;
    depth += delta.dtap;
    if (!props.inTable && delta.itap < 0) depth = 0;
    if (props.inTable && depth < 1) depth = 1;
    props.tableDepth = static_cast<std::int32_t>(std::clamp<std::int64_t>(depth, 0, 64));
    if (props.tableDepth > 0) props.inTable = true;
}

}  // namespace tagloom::doc
