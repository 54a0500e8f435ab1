#include "source/doc/PieceTable.h"

#include <algorithm>

#include "base/Bytes.h"
#include "source/SourceError.h"

namespace tagloom::doc {

namespace {

constexpr std::uint8_t kClxtPrc = 0x01;
constexpr std::uint8_t kClxtPcdt = 0x02;
constexpr std::size_t kPcdSize = 8;

}  // namespace

char16_t FromCompressed(std::uint8_t byte) {
    // [MS-DOC] 2.9.73: the bytes 0x82..0x9F that Windows-1252 gives other characters; the rest
    // are the Unicode code points of the same value.
    static constexpr char16_t kHigh[32] = {
        0x0080, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,  // 0x88
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,  // 0x98
    };
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

std::size_t PieceTable::pieceAt(std::uint32_t cp) const {
    auto it = std::upper_bound(pieces.begin(), pieces.end(), cp,
                               [](std::uint32_t value, const Piece& p) { return value < p.cpEnd; });
    return static_cast<std::size_t>(it - pieces.begin());
}

PieceTable ReadPieceTable(std::span<const std::uint8_t> clx, std::size_t wordDocumentSize,
                          PcdOffsets offsets, const std::string& displayName) {
    auto fail = [&](const std::string& reason) { throw SourceError(displayName, reason); };
    PieceTable result;
    result.clx = clx;

    // RgPrc: property lists that Prm1 values point at; skipped here.
    std::size_t pos = 0;
    while (pos < clx.size() && clx[pos] == kClxtPrc) {
        if (pos + 3 > clx.size()) fail("the piece table (CLX) is truncated in a Prc");
        const auto cbGrpprl = static_cast<std::int16_t>(ReadU16(clx, pos + 1));
        if (cbGrpprl < 0 || !FitsIn(pos + 3, static_cast<std::size_t>(cbGrpprl), clx.size()))
            fail("the piece table (CLX) has a Prc of invalid length");
        pos += 3 + static_cast<std::size_t>(cbGrpprl);
    }
    if (pos + 5 > clx.size() || clx[pos] != kClxtPcdt) fail("the piece table (CLX) has no Pcdt");
    const std::uint32_t lcb = ReadU32(clx, pos + 1);
    pos += 5;
    if (!FitsIn(pos, lcb, clx.size())) fail("the piece table (PlcPcd) is truncated");
    // [MS-DOC] 2.8.35 PlcPcd: n + 1 CPs, then n Pcds of 8 bytes.
    if (lcb < 4 || (lcb - 4) % (4 + kPcdSize) != 0)
        fail("the piece table (PlcPcd) has an invalid length");
    const std::size_t count = (lcb - 4) / (4 + kPcdSize);
    const std::size_t cps = pos;
    const std::size_t pcds = pos + (count + 1) * 4;

    result.pieces.reserve(count);
    std::uint64_t totalBytes = 0;
    std::uint32_t previousCp = ReadU32(clx, cps);
    if (previousCp != 0) fail("the piece table does not start at character 0");
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t cpEnd = ReadU32(clx, cps + (i + 1) * 4);
        if (cpEnd < previousCp) fail("the piece table's character positions are out of order");
        Piece piece;
        piece.cpStart = previousCp;
        piece.cpEnd = cpEnd;
        previousCp = cpEnd;
        const std::size_t pcd = pcds + i * kPcdSize;
        const std::uint32_t fc = ReadU32(clx, pcd + 2);
        if (offsets == PcdOffsets::Word6) {
            piece.compressed = true;
            piece.fcStart = fc;
        } else {
            piece.compressed = (fc & 0x40000000u) != 0;
            piece.fcStart = piece.compressed ? (fc & 0x3FFFFFFFu) / 2 : (fc & 0x3FFFFFFFu);
        }
        piece.prm = ReadU16(clx, pcd + 6);
        if (piece.cpEnd == piece.cpStart) continue;
        const std::uint64_t bytes =
            static_cast<std::uint64_t>(piece.cpEnd - piece.cpStart) * piece.bytesPerChar();
        if (!FitsIn(piece.fcStart, bytes, wordDocumentSize))
            fail("a piece of text lies outside the WordDocument stream");
        // Pieces of a sound file never share bytes: more text than the stream holds means a
        // damaged table (and would let a small file claim unbounded memory).
        totalBytes += bytes;
        if (totalBytes > wordDocumentSize)
            fail("the piece table claims more text than the WordDocument stream holds");
        result.pieces.push_back(piece);
    }
    return result;
}

PieceTable ReadPieceTable(const Fib& fib, std::span<const std::uint8_t> table,
                          std::size_t wordDocumentSize, const std::string& displayName) {
    if (fib.lcbClx == 0) throw SourceError(displayName, "the document has no piece table (CLX)");
    if (!FitsIn(fib.fcClx, fib.lcbClx, table.size()))
        throw SourceError(displayName, "the piece table (CLX) lies outside the table stream");
    return ReadPieceTable(table.subspan(fib.fcClx, fib.lcbClx), wordDocumentSize,
                          PcdOffsets::Word97, displayName);
}

std::u16string DecodeText(const PieceTable& table, std::span<const std::uint8_t> wordDocument,
                          std::uint32_t cpEnd) {
    cpEnd = std::min(cpEnd, table.cpLimit());
    std::u16string text;
    text.resize(cpEnd);
    for (const Piece& piece : table.pieces) {
        if (piece.cpStart >= cpEnd) break;
        const std::uint32_t end = std::min(piece.cpEnd, cpEnd);
        const std::uint8_t* source = wordDocument.data() + piece.fcStart;
        char16_t* target = text.data() + piece.cpStart;
        const std::uint32_t count = end - piece.cpStart;
        if (piece.compressed) {
            for (std::uint32_t i = 0; i < count; ++i) target[i] = FromCompressed(source[i]);
        } else {
            const std::span<const std::uint8_t> units(source, 2 * std::size_t{count});
            for (std::uint32_t i = 0; i < count; ++i) target[i] = ReadU16(units, 2 * i);
        }
    }
    return text;
}

}  // namespace tagloom::doc
