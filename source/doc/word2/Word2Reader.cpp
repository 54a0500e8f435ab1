// Reader of Word for Windows 2.0 documents.
//
// Read: the main text of a file saved in full, which lies in one stretch from fcMin, in the code
// page of the file's language (as for Word 6: Windows-1250 to -1258 by lid); paragraphs at
// paragraph and cell marks (Word 2 stores a paragraph mark as CR LF; the LF is layout), fields
// showing their results and HYPERLINK fields, through the text side the other .doc readers share.
// Not read: style names (every paragraph is "Normal"), character formats, lists, tables as rows,
// footnotes and the other subdocuments. A fast-saved file is refused with a reason.
//
// FIB of Word 2.0: wIdent 0xA5DB at 0, nFib at 2, lid at 6, flags at 10 (fComplex 0x0004,
// fEncrypted 0x0100), fcMin at 24, fcMac at 28, ccpText at 52.
#include "source/doc/word2/Word2Reader.h"

#include <algorithm>

#include "base/Bytes.h"
#include "source/SourceError.h"
#include "source/doc/PieceTable.h"
#include "source/doc/PropertySource.h"
#include "source/doc/word6/CodePage.h"

namespace tagloom::doc::word2 {

namespace {

constexpr std::uint16_t kWord2Ident = 0xA5DB;
constexpr std::size_t kFibSize = 56;  // up to ccpText

// Nothing but the text is read: one style, no formatting.
class PlainProperties final : public PropertySource {
public:
    const std::string& styleName(std::uint16_t) override { return normal_; }
    ParagraphProps paragraphAt(std::uint32_t) const override { return {}; }
    void charRuns(std::uint32_t fcStart, std::uint32_t fcEnd, std::uint16_t,
                  std::vector<CharRun>& out) const override {
        if (fcStart < fcEnd) out.push_back(CharRun{fcStart, fcEnd, CharProps{}});
    }
    void applyPrm(std::uint16_t, std::span<const std::uint8_t>, ParagraphProps&) const override {}
    void applyPrm(std::uint16_t, std::span<const std::uint8_t>, CharProps&) const override {}
    std::vector<std::string> warnings() const override { return {kNotRead}; }

    static constexpr const char* kNotRead =
        "This Word for Windows 2.0 document is read for its text, fields and links only: its "
        "paragraph styles (every paragraph reads as Normal), character formats, lists, tables "
        "and footnotes are not read.";

private:
    const std::string normal_ = "Normal";
};

}  // namespace

bool IsWord2Document(std::span<const std::uint8_t> file) {
    return file.size() >= 2 && ReadU16(file, 0) == kWord2Ident;
}

std::unique_ptr<StoredDocument> ReadWord2Document(std::span<const std::uint8_t> file,
                                                  const std::string& displayName) {
    auto fail = [&](const std::string& reason) { throw SourceError(displayName, reason); };
    if (!IsWord2Document(file)) fail("is not a Word for Windows 2.0 document");
    if (file.size() < kFibSize) fail("is too short for the file information block of Word 2.0");
    const std::uint16_t flags = ReadU16(file, 10);
    if (flags & 0x0100) fail("is password-protected");
    if (flags & 0x0004)
        fail(
            "is a fast-saved Word for Windows 2.0 document, whose text this reader does not "
            "read; save it in full (or in a newer format) to convert it");
    const std::uint32_t fcMin = ReadU32(file, 24);
    const std::uint32_t fcMac = ReadU32(file, 28);
    const auto ccpText = static_cast<std::int32_t>(ReadU32(file, 52));
    if (ccpText < 0) fail("the file information block gives a negative text length");
    if (fcMin < kFibSize || fcMin > fcMac || fcMac > file.size())
        fail("the text lies outside the file");
    auto length = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint32_t>(ccpText), fcMac - fcMin));
    // The LF of the last paragraph mark would start a paragraph of its own.
    if (length >= 2 && file[fcMin + length - 1] == '\n' && file[fcMin + length - 2] == '\r')
        --length;

    Fib fib;
    fib.wIdent = kWord2Ident;
    fib.nFib = ReadU16(file, 2);
    fib.lid = ReadU16(file, 6);
    fib.ccpText = static_cast<std::int32_t>(length);
    PieceTable pieces;
    if (length > 0) {
        Piece piece;
        piece.cpEnd = length;
        piece.fcStart = fcMin;
        piece.compressed = true;
        pieces.pieces.push_back(piece);
    }
    int codePage = word6::CodePageOfLanguage(fib.lid);
    const word6::UpperHalf* table = word6::CodePageTable(codePage == 0 ? 1252 : codePage);
    if (table == nullptr) table = word6::CodePageTable(1252);
    std::u16string text(length, u'\0');
    for (std::uint32_t i = 0; i < length; ++i) text[i] = word6::DecodeByte(*table, file[fcMin + i]);
    PlainProperties properties;
    return BuildDocument(fib, pieces, text, {}, properties, displayName);
}

}  // namespace tagloom::doc::word2
