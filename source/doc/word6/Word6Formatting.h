// The property side of a Word 6.0 / Word 95 document: stylesheet, CHPX and PAPX bin tables with
// their FKPs, the font table, piece Prms; read once into sorted arrays.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "source/doc/PropertySource.h"
#include "source/doc/word6/CodePage.h"
#include "source/doc/word6/Word6Fib.h"

namespace tagloom::doc::word6 {

// Stretches of the WordDocument stream and the code page their bytes are in.
struct CodePageRun {
    std::uint32_t fcStart, fcEnd;
    const UpperHalf* table;
};

class Word6Formatting final : public PropertySource {
public:
    // Reads everything; a damaged stylesheet, bin table or FKP throws SourceError(displayName,
    // reason) naming it. documentCodePage is the code page of text in no font of its own.
    Word6Formatting(const Word6Fib& fib, std::span<const std::uint8_t> wordDocument,
                    int documentCodePage, std::string displayName);
    ~Word6Formatting() override;

    const std::string& styleName(std::uint16_t istd) override;
    ParagraphProps paragraphAt(std::uint32_t fcMark) const override;
    void charRuns(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t paragraphIstd,
                  std::vector<CharRun>& out) const override;
    void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                  ParagraphProps& props) const override;
    void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                  CharProps& props) const override;
    SymbolFont symbolFont(std::int32_t ftc) const override;

    // The code pages of [fcStart, fcEnd): the document's, except where the characters are set
    // in a font whose character set names another (a Cyrillic font in a Western document).
    void codePageRuns(std::uint32_t fcStart, std::uint32_t fcEnd,
                      std::vector<CodePageRun>& out) const;
    const UpperHalf& documentTable() const;
    std::size_t styleCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tagloom::doc::word6
