// What the text side of the .doc readers asks of the property side, whichever Word version
// wrote the file: styles, paragraph and character properties by file position, piece Prms.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "source/StoredDocument.h"
#include "source/doc/Fib.h"
#include "source/doc/PieceTable.h"
#include "source/doc/props/Formatting.h"

namespace tagloom::doc {

class PropertySource {
public:
    virtual ~PropertySource() = default;

    // The name Word shows for a paragraph style; a fallback for an unknown istd.
    virtual const std::string& styleName(std::uint16_t istd) = 0;
    // The paragraph whose mark is the byte at fcMark of the WordDocument stream.
    virtual ParagraphProps paragraphAt(std::uint32_t fcMark) const = 0;
    // Runs covering [fcStart, fcEnd) of the WordDocument stream, appended to out in order.
    virtual void charRuns(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t istd,
                          std::vector<CharRun>& out) const = 0;
    // A piece's Prm applied to the paragraph whose mark lies in the piece, and to its characters.
    virtual void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                          ParagraphProps& props) const = 0;
    virtual void applyPrm(std::uint16_t prm, std::span<const std::uint8_t> clx,
                          CharProps& props) const = 0;
    // The symbol font at ftc of the font table (CharProps::ftc, symbolFtc); None for text fonts.
    virtual SymbolFont symbolFont(std::int32_t ftc) const {
        (void)ftc;
        return SymbolFont::None;
    }
    // Damage the property side read around, one sentence each.
    virtual std::vector<std::string> warnings() const { return {}; }
};

// Builds the document from what every Word version gives the same way: the FIB's character
// counts and the note and section tables at their fc/lcb in table, the pieces, the decoded text of
// every subdocument up to the endnotes, and the property side. Throws SourceError(displayName,
// ...).
std::unique_ptr<StoredDocument> BuildDocument(const Fib& fib, const PieceTable& pieces,
                                              const std::u16string& text,
                                              std::span<const std::uint8_t> table,
                                              PropertySource& properties,
                                              const std::string& displayName);

// The CPs of the main text and the subdocuments up to the end of the endnotes.
std::uint64_t CpThroughEndnotes(const Fib& fib);

}  // namespace tagloom::doc
