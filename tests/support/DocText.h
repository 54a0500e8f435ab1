// A Word 97-2003 file's streams, its file information block and its main text with the
// WordDocument offset of each character, read by the program's own container, Fib and piece
// readers: for the tests that put the property reader alone to work on real files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileRead.h"
#include "source/SourceError.h"
#include "source/doc/Fib.h"
#include "source/doc/PieceTable.h"
#include "source/ole/CompoundFile.h"

namespace tagloom::doc::testing {

struct DocText {
    std::vector<std::uint8_t> wordDocument, table;
    Fib fib;
    std::u16string text;            // the main text
    std::vector<std::uint32_t> fc;  // the WordDocument offset of each character of text

    // Index of the first character of needle in text; std::nullopt when absent.
    std::optional<std::size_t> find(std::u16string_view needle) const {
        const std::size_t at = text.find(needle);
        if (at == std::u16string::npos) return std::nullopt;
        return at;
    }
};

// Reads path as the .doc reader does up to its properties. Throws SourceError (or
// FileReadError) for what the reader refuses, Word 6/95 files included.
inline DocText ReadDocText(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const ole::CompoundFile file(ReadWholeFileBytes(path), name);
    DocText doc;
    doc.wordDocument = file.readStream("WordDocument");
    doc.fib = ReadFib(doc.wordDocument, name);
    if (doc.fib.nFib < 0x00C0) throw SourceError(name, "a Word 6/95 file");
    doc.table = file.readStream(doc.fib.tableStreamName());
    const PieceTable pieces = ReadPieceTable(doc.fib, doc.table, doc.wordDocument.size(), name);
    const auto end = static_cast<std::uint32_t>(std::max(doc.fib.ccpText, 0));
    doc.text = DecodeText(pieces, doc.wordDocument, end);
    for (const Piece& piece : pieces.pieces) {
        for (std::uint32_t cp = piece.cpStart; cp < piece.cpEnd && cp < doc.text.size(); ++cp)
            doc.fc.push_back(piece.fcAt(cp));
    }
    return doc;
}

}  // namespace tagloom::doc::testing
