// The property side of the ".doc" reader: stylesheet, CHPX/PAPX bin tables and lists, as lookups.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "source/SymbolFonts.h"
#include "source/WordDocument.h"
#include "source/doc/Fib.h"

namespace tagloom::doc {

struct ParagraphProps {
    std::uint16_t istd = 0;  // paragraph style
    ListInfo list;           // type > 0 when in a list (direct or through the style); level 1-based
    bool inTable = false;    // sprmPFInTable
    bool tableRowEnd = false;  // sprmPFTtp: the row-end mark's paragraph
    std::int32_t tableDepth = 0;
    std::uint16_t ilfo = 0;  // the list's LFO (sprmPIlfo), 1-based; 0 when in no list
};

struct CharProps {
    CharFormat format;      // effective bold/italic/small caps/underline kind (wdUnderline numbers)
    bool special = false;   // fSpec: picture, footnote reference, field character, ...
    bool vanished = false;  // fVanish (hidden text)
    bool ole2 = false;      // fOle2 (embedded object)
    bool deleted = false;   // fRMarkDel: deleted under tracked changes
    std::int32_t ftc = -1;  // the font of ASCII text (sprmCRgFtc0), an index into the font table
    // sprmCSymbol: the character shows xchar of the font symbolFtc instead of the stored "(".
    std::int32_t symbolFtc = -1;
    std::uint16_t symbolChar = 0;

    friend bool operator==(const CharProps&, const CharProps&) = default;
};

struct CharRun {
    std::uint32_t fcStart, fcEnd;
    CharProps props;
};

// Everything is read and checked on construction; a damaged structure throws
// SourceError(displayName, reason) naming it, except the list tables: when they are damaged,
// no paragraph is in a list. The queries never throw.
class Formatting {
public:
    // Reads the stylesheet, the bin tables with their FKPs and the list tables once.
    Formatting(const Fib& fib, std::span<const std::uint8_t> wordDocument,
               std::span<const std::uint8_t> table, std::string displayName);
    ~Formatting();
    Formatting(Formatting&&) noexcept;
    Formatting& operator=(Formatting&&) noexcept;

    std::size_t styleCount() const;
    // The symbol font the font table names at ftc; None for text fonts and unknown indexes.
    SymbolFont symbolFont(std::int32_t ftc) const;
    // Damage read around, each a sentence for the user: a broken list table, a font table
    // that cannot be read, pages found only by a repair.
    const std::vector<std::string>& warnings() const;
    // UTF-8, as Word shows it; a fallback name for an unknown istd.
    const std::string& styleName(std::uint16_t istd) const;
    // The paragraph whose paragraph mark is the byte at fcMark of the WordDocument stream.
    ParagraphProps paragraphAt(std::uint32_t fcMark) const;
    // Runs covering [fcStart, fcEnd) of the WordDocument stream, in order, resolved through
    // the paragraph style istd and the character style chain; appended to out.
    void charRuns(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t paragraphIstd,
                  std::vector<CharRun>& out) const;
    // Direct formatting that a piece descriptor's Prm applies to its characters
    // ([MS-DOC] Prm, Prm0/Prm1 through the CLX's Prc array).
    void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx, CharProps& props) const;
    // The paragraph sprms of a Prm (sprmPFInTable, sprmPFTtp, sprmPItap, sprmPDtap, sprmPIlfo,
    // sprmPIlvl), applied to the paragraph whose mark lies in the piece; fast-saved files
    // record paragraph changes there instead of in the FKPs.
    void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                  ParagraphProps& props) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tagloom::doc
