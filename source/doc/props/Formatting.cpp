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
#include "source/doc/props/PropertyTables.h"
#include "source/doc/props/Stylesheet.h"

namespace tagloom::doc {

namespace {

constexpr std::size_t kBxPapSize = 13;  // BxPap: bOffset and a 12-byte PHE

std::vector<BinEntry> readBinTable(std::span<const std::uint8_t> table, std::uint32_t fc,
                                   std::uint32_t lcb, const std::string& what,
                                   const std::string& displayName) {
    std::vector<BinEntry> entries;
    if (lcb == 0) return entries;
    if (!FitsIn(fc, lcb, table.size()) || lcb < 4 || (lcb - 4) % 8 != 0) {
        throw SourceError(
            displayName, "the " + what + " bin table is damaged: it does not fit the table stream");
    }
    const std::size_t n = (lcb - 4) / 8;
    entries.reserve(n);
    const std::size_t pnStart = fc + (n + 1) * 4;
    for (std::size_t i = 0; i < n; ++i) {
        entries.push_back({ReadU32(table, pnStart + 4 * i) & 0x3FFFFF, ReadU32(table, fc + 4 * i),
                           ReadU32(table, fc + 4 * (i + 1))});
    }
    return entries;
}

// True when the page pn is an FKP that can answer for [binStart, binEnd): its entry count
// fits the page (entrySize bytes per entry besides its FC), its FCs rise, and they reach into
// the bin's range. Text or another structure passes this only by a rare accident.
bool pageAnswers(std::span<const std::uint8_t> wordDocument, std::uint64_t pn,
                 std::size_t entrySize, std::uint32_t binStart, std::uint32_t binEnd) {
    if (!FitsIn(pn * kFkpSize, kFkpSize, wordDocument.size())) return false;
    const auto page = wordDocument.subspan(static_cast<std::size_t>(pn) * kFkpSize, kFkpSize);
    const std::size_t count = page[kFkpSize - 1];
    if (count == 0 || (count + 1) * 4 + count * entrySize > kFkpSize - 1) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (ReadU32(page, 4 * (i + 1)) < ReadU32(page, 4 * i)) return false;
    }
    return ReadU32(page, 0) < binEnd && ReadU32(page, 4 * count) > binStart;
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
                 FitsIn(candidate * kFkpSize, kFkpSize, wordDocument.size()); candidate += kCut) {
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
        if (!FitsIn(pn * kFkpSize, kFkpSize, wordDocument.size())) {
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
    explicit Impl(std::string displayName) : tables(std::move(displayName)) {}

    PropertyTables<ParaDelta> tables;
    ListTables lists;
    std::vector<SymbolFont> fonts;  // by ftc
    std::vector<std::string> warnings;

    void readFonts(const Fib& fib, std::span<const std::uint8_t> table);
    void readCharacterTable(const Fib& fib, std::span<const std::uint8_t> wordDocument,
                            std::span<const std::uint8_t> table);
    void readParagraphTable(const Fib& fib, std::span<const std::uint8_t> wordDocument,
                            std::span<const std::uint8_t> table);
    std::span<const std::uint8_t> prmGrpprl(std::uint16_t prm, std::span<const std::uint8_t> clx,
                                            std::array<std::uint8_t, 3>& scratch) const;
};

// [MS-DOC] PlcBteChpx and its ChpxFkp pages.
void Formatting::Impl::readCharacterTable(const Fib& fib,
                                          std::span<const std::uint8_t> wordDocument,
                                          std::span<const std::uint8_t> table) {
    const auto bins = readBinTable(table, fib.fcPlcfBteChpx, fib.lcbPlcfBteChpx,
                                   "character property", tables.displayName);
    const auto pages =
        fkpPages(wordDocument, bins, 1, "character property", tables.displayName, warnings);
    for (std::size_t b = 0; b < bins.size(); ++b) {
        if (pages[b].empty()) continue;
        tables.addChpxPage(
            pages[b], bins[b].fcStart, bins[b].fcEnd,
            static_cast<std::size_t>(pages[b].data() - wordDocument.data()) / kFkpSize,
            CharDelta::fromGrpprl);
    }
    SortRuns(tables.charRuns);
}

// [MS-DOC] PlcBtePapx and its PapxFkp pages. PapxInFkp at 2 * bOffset: cb; when cb is 0, cb'
// follows and the GrpPrlAndIstd holds 2 * cb' bytes, else 2 * cb - 1.
void Formatting::Impl::readParagraphTable(const Fib& fib,
                                          std::span<const std::uint8_t> wordDocument,
                                          std::span<const std::uint8_t> table) {
    const auto bins = readBinTable(table, fib.fcPlcfBtePapx, fib.lcbPlcfBtePapx,
                                   "paragraph property", tables.displayName);
    const auto pages = fkpPages(wordDocument, bins, kBxPapSize, "paragraph property",
                                tables.displayName, warnings);
    for (std::size_t b = 0; b < bins.size(); ++b) {
        const auto fkp = pages[b];
        if (fkp.empty()) continue;
        tables.addPapxPage(fkp, bins[b].fcStart, bins[b].fcEnd,
                           static_cast<std::size_t>(fkp.data() - wordDocument.data()) / kFkpSize,
                           kBxPapSize, [&](std::size_t at) {
                               if (fkp[at] != 0)
                                   return std::pair{at + 1, 2 * std::size_t{fkp[at]} - 1};
                               return std::pair{at + 2, 2 * std::size_t{fkp[at + 1]}};
                           });
    }
    SortRuns(tables.paraRuns);
}

Formatting::Formatting(const Fib& fib, std::span<const std::uint8_t> wordDocument,
                       std::span<const std::uint8_t> table, std::string displayName)
    : impl_(std::make_unique<Impl>(std::move(displayName))) {
    Impl& d = *impl_;
    d.tables.styles = ReadStylesheet(table, fib.fcStshf, fib.lcbStshf, d.tables.displayName);
    d.tables.resolveStyles([](const Style& style, std::size_t istd) {
        std::string name = DisplayStyleName(builtinStyleName(style.sti));
        return name.empty() ? "Style " + std::to_string(istd) : name;
    });
    try {
        d.lists = ListTables(table, fib.fcPlfLst, fib.lcbPlfLst, fib.fcPlfLfo, fib.lcbPlfLfo,
                             d.tables.displayName);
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
    if (!FitsIn(fib.fcSttbfFfn, fib.lcbSttbfFfn, table.size()) || fib.lcbSttbfFfn < 4) {
        warnings.push_back(
            "the font table lies outside the table stream; symbol fonts read as "
            "text");
        return;
    }
    const auto sttb = table.subspan(fib.fcSttbfFfn, fib.lcbSttbfFfn);
    std::size_t pos = 0;
    const bool extended = ReadU16(sttb, 0) == 0xFFFF;
    if (extended) pos += 2;
    if (pos + 4 > sttb.size()) return;
    const std::size_t count = ReadU16(sttb, pos);
    pos += 4;  // cData, cbExtra
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t size = 0;
        if (extended) {
            if (pos + 2 > sttb.size()) break;
            size = ReadU16(sttb, pos);
            pos += 2;
        } else {
            if (pos + 1 > sttb.size()) break;
            size = sttb[pos++];
        }
        if (!FitsIn(pos, size, sttb.size())) {
            warnings.push_back("the font table is cut short; symbol fonts after font " +
                               std::to_string(i) + " read as text");
            break;
        }
        std::string name;
        for (std::size_t at = pos + 39; at + 1 < pos + size; at += 2) {
            const std::uint16_t c = ReadU16(sttb, at);
            if (c == 0) break;
            name += c < 0x80 ? static_cast<char>(c) : '?';
        }
        fonts.push_back(SymbolFontNamed(name));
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
    return impl_->tables.styles.size();
}

const std::string& Formatting::styleName(std::uint16_t istd) const {
    return impl_->tables.styleName(istd);
}

ParagraphProps Formatting::paragraphAt(std::uint32_t fcMark) const {
    const Impl& d = *impl_;
    ParagraphProps props;
    const ParaDelta all = d.tables.paragraphDelta(fcMark, props.istd);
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
    impl_->tables.charRunsOf(fcStart, fcEnd, paragraphIstd, out);
}

// The grpprl a Prm stands for. Prm0 ([MS-DOC] 2.9.215): isprm picks the sprm from a fixed
// table, val is its operand; only the sprms this reader uses are mapped, into scratch. Prm1
// ([MS-DOC] Prm1): igrpprl indexes the Prc entries at the start of the CLX (clxt 0x01,
// cbGrpprl, GrpPrl), which are scanned once per CLX. Empty when the Prm applies nothing.
std::span<const std::uint8_t> Formatting::Impl::prmGrpprl(
    std::uint16_t prm, std::span<const std::uint8_t> clx,
    std::array<std::uint8_t, 3>& scratch) const {
    if ((prm & 1) != 0) return tables.prcs.grpprl(clx, prm >> 1);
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
