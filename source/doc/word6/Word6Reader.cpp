// Reader of Word 6.0 and Word 95 binary documents.
//
// Read: the text of the main document, in the file's code page (the FIB's lid, or the character
// set of the font a run is set in: Windows-1250 to -1258, 874, Mac Roman for files from the
// Macintosh); paragraphs and their style names; bold, italic, small caps, underline and hidden
// text; auto-numbered paragraphs (sprmPNLvlAnm) as lists, bullets apart from numbers; tables
// (cell marks and row ends as in Word 97); fields and HYPERLINK fields; footnotes and endnotes;
// text in the Symbol, Wingdings and Webdings fonts and sprmCSymbol characters as the Unicode
// characters they show.
// The text side is the Word 97 reader's, so both formats give the same document for the same
// content.
// Not read: text in double-byte code pages (East Asian editions), headers, footers, comments
// and text boxes.
#include "source/doc/word6/Word6Reader.h"

#include <algorithm>

#include "base/Bytes.h"
#include "source/SourceError.h"
#include "source/doc/PieceTable.h"
#include "source/doc/PropertySource.h"
#include "source/doc/word6/CodePage.h"
#include "source/doc/word6/Word6Fib.h"
#include "source/doc/word6/Word6Formatting.h"

namespace tagloom::doc::word6 {

namespace {

// The CLX of a fast-saved file: Prc entries, then the PlcPcd. A Word 6 Pcd's fc is a plain byte
// offset: every character is one byte.
PieceTable readPieces(const Word6Fib& w, std::span<const std::uint8_t> stream,
                      const std::string& displayName) {
    auto fail = [&](const std::string& reason) { throw SourceError(displayName, reason); };
    const Fib& fib = w.fib;
    PieceTable result;
    if (fib.lcbClx == 0) {
        // Saved in full: the text lies in one stretch from fcMin.
        if (w.fcMin > w.fcMac || w.fcMac > stream.size())
            fail("the text lies outside the WordDocument stream");
        const std::uint64_t length =
            std::min<std::uint64_t>(CpThroughEndnotes(fib), w.fcMac - w.fcMin);
        if (length > 0) {
            Piece piece;
            piece.cpEnd = static_cast<std::uint32_t>(length);
            piece.fcStart = w.fcMin;
            piece.compressed = true;
            result.pieces.push_back(piece);
        }
        return result;
    }
    if (!FitsIn(fib.fcClx, fib.lcbClx, stream.size()))
        fail("the piece table (CLX) lies outside the WordDocument stream");
    return ReadPieceTable(stream.subspan(fib.fcClx, fib.lcbClx), stream.size(), PcdOffsets::Word6,
                          displayName);
}

// The characters [0, cpEnd) as Unicode, each byte in the code page of its run.
std::u16string decodeText(const PieceTable& pieces, std::span<const std::uint8_t> stream,
                          std::uint32_t cpEnd, const Word6Formatting& formatting) {
    cpEnd = std::min(cpEnd, pieces.cpLimit());
    std::u16string text(cpEnd, u'\0');
    std::vector<CodePageRun> runs;
    for (const Piece& piece : pieces.pieces) {
        if (piece.cpStart >= cpEnd) break;
        const std::uint32_t end = std::min(piece.cpEnd, cpEnd);
        runs.clear();
        formatting.codePageRuns(piece.fcStart, piece.fcAt(end), runs);
        for (const CodePageRun& run : runs) {
            char16_t* target = text.data() + piece.cpStart + (run.fcStart - piece.fcStart);
            for (std::uint32_t fc = run.fcStart; fc < run.fcEnd; ++fc)
                *target++ = DecodeByte(*run.table, stream[fc]);
        }
    }
    return text;
}

}  // namespace

bool IsWord6Document(std::span<const std::uint8_t> wordDocument) {
    return IsWord6Fib(wordDocument);
}

std::unique_ptr<StoredDocument> ReadWord6Document(std::span<const std::uint8_t> wordDocument,
                                                  const std::string& displayName) {
    const Word6Fib fib = ReadWord6Fib(wordDocument, displayName);
    const int codePage = fib.chse == 256 ? 10000 : CodePageOfLanguage(fib.fib.lid);
    if (codePage == 0)
        throw SourceError(displayName,
                          "is a Word 6/95 document of an East Asian edition (double-byte text), "
                          "which is not supported");
    const PieceTable pieces = readPieces(fib, wordDocument, displayName);
    Word6Formatting formatting(fib, wordDocument, codePage, displayName);
    const auto cpEnd = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(CpThroughEndnotes(fib.fib), pieces.cpLimit()));
    const std::u16string text = decodeText(pieces, wordDocument, cpEnd, formatting);
    return BuildDocument(fib.fib, pieces, text, wordDocument, formatting, displayName);
}

}  // namespace tagloom::doc::word6
