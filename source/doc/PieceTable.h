// The piece table of a Word 97-2003 document: where each character of the text lies.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "source/doc/Fib.h"

namespace tagloom::doc {

// [MS-DOC] 2.9.177 Pcd: characters [cpStart, cpEnd) lie at byte fcStart of the WordDocument
// stream, one byte each (compressed, Windows-1252 as [MS-DOC] 2.9.73 maps it) or two (UTF-16LE).
struct Piece {
    std::uint32_t cpStart = 0;
    std::uint32_t cpEnd = 0;
    std::uint32_t fcStart = 0;  // byte offset, already halved for compressed pieces
    bool compressed = false;
    std::uint16_t prm = 0;  // [MS-DOC] 2.9.213 Prm: direct formatting of the piece

    std::uint32_t bytesPerChar() const { return compressed ? 1 : 2; }
    std::uint32_t fcAt(std::uint32_t cp) const { return fcStart + (cp - cpStart) * bytesPerChar(); }
    std::uint32_t fcEnd() const { return fcAt(cpEnd); }
};

struct PieceTable {
    std::vector<Piece> pieces;          // in CP order, contiguous from 0, no empty pieces
    std::span<const std::uint8_t> clx;  // the whole CLX, for the Prc entries a Prm may name

    std::uint32_t cpLimit() const { return pieces.empty() ? 0 : pieces.back().cpEnd; }
    // Index of the piece holding cp; pieces.size() when cp lies behind the last one.
    std::size_t pieceAt(std::uint32_t cp) const;
};

// How a Pcd's fc names its text: Word 97's, with bit 30 set for 8-bit text at half the offset
// given; Word 6's, a plain byte offset of 8-bit text.
enum class PcdOffsets { Word97, Word6 };

// Reads a CLX ([MS-DOC] 2.9.38: RgPrc, then Pcdt with its PlcPcd). Every piece is checked against
// the WordDocument stream. Throws SourceError(displayName, reason).
PieceTable ReadPieceTable(std::span<const std::uint8_t> clx, std::size_t wordDocumentSize,
                          PcdOffsets offsets, const std::string& displayName);

// Reads the CLX ([MS-DOC] 2.9.38: RgPrc, then Pcdt with its PlcPcd) named by the FIB. Every piece
// is checked against the WordDocument stream. Throws SourceError(displayName, reason).
PieceTable ReadPieceTable(const Fib& fib, std::span<const std::uint8_t> table,
                          std::size_t wordDocumentSize, const std::string& displayName);

// The UTF-16 code units of the characters [0, cpEnd) (cpEnd clipped to the piece table).
std::u16string DecodeText(const PieceTable& pieces, std::span<const std::uint8_t> wordDocument,
                          std::uint32_t cpEnd);

// [MS-DOC] 2.9.73 FcCompressed: an 8-bit character as Unicode.
char16_t FromCompressed(std::uint8_t byte);

}  // namespace tagloom::doc
