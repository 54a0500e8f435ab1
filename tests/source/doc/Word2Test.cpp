// Word for Windows 2.0 files: the text of a file saved in full, in its language's code page;
// encrypted, fast-saved and damaged files refused with a reason; the corpus file when present.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "source/DocumentOpener.h"
#include "source/SourceError.h"
#include "source/doc/word2/Word2Reader.h"

namespace tagloom::doc::word2 {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& b, std::size_t pos, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) b[pos + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The FIB of a file saved in full (fcMin 0x180), then the text.
Bytes word2File(const std::string& text, std::uint16_t lid = 0x0409, std::uint16_t flags = 0) {
    Bytes file(0x180 + text.size(), 0);
    std::copy(text.begin(), text.end(), file.begin() + 0x180);
    put(file, 0, 0xA5DB, 2);
    put(file, 2, 45, 2);
    put(file, 6, lid, 2);
    put(file, 10, flags, 2);
    put(file, 24, 0x180, 4);
    put(file, 28, static_cast<std::uint32_t>(0x180 + text.size()), 4);
    put(file, 52, static_cast<std::uint32_t>(text.size()), 4);
    return file;
}

std::string reasonFor(const Bytes& file) {
    try {
        ReadWord2Document(file, "w2.doc");
    } catch (const SourceError& e) {
        EXPECT_EQ(e.file(), "w2.doc");
        return e.reason();
    }
    return "(opens)";
}

TEST(Word2, ReadsTheTextOfAFileSavedInFull) {
    const auto doc = ReadWord2Document(
        word2File("Title\r\nSee \x13 HYPERLINK \"http://example.org/\" \x14here\x15.\r\n"
                  "na\xEFve\r\n"),
        "w2.doc");
    ASSERT_EQ(doc->paragraphCount(), 3);
    EXPECT_EQ(doc->paragraphText(1), "Title");
    EXPECT_EQ(doc->paragraphText(2), "See here.");
    EXPECT_EQ(doc->paragraphText(3), "na\u00EFve");
    EXPECT_EQ(doc->paragraphStyle(2), "Normal");
    // What the reader leaves out is said beside the document.
    ASSERT_EQ(doc->warnings().size(), 1u);
    EXPECT_NE(doc->warnings()[0].find("paragraph styles"), std::string::npos);
    EXPECT_NE(doc->warnings()[0].find("character formats"), std::string::npos);
    EXPECT_NE(doc->warnings()[0].find("footnotes"), std::string::npos);
    ASSERT_EQ(doc->hyperlinks(2).size(), 1u);
    EXPECT_EQ(doc->hyperlinks(2)[0].address, "http://example.org/");
    // A Russian file's bytes are Windows-1251.
    EXPECT_EQ(ReadWord2Document(word2File("\xCC\xE8\xF0\r\n", 0x0419), "w2.doc")->paragraphText(1),
              "\u041C\u0438\u0440");
}

TEST(Word2, RefusesWhatItCannotRead) {
    Bytes beyond = word2File("text\r\n");
    put(beyond, 28, 0x10000, 4);
    const struct {
        const char* name;
        Bytes file;
        std::string reason;
    } cases[] = {
        {"encrypted", word2File("x\r\n", 0x0409, 0x0100), "is password-protected"},
        {"fast-saved", word2File("x\r\n", 0x0409, 0x0004),
         "is a fast-saved Word for Windows 2.0 document, whose text this reader does not read; "
         "save it in full (or in a newer format) to convert it"},
        {"text beyond the file", beyond, "the text lies outside the file"},
        {"cut short", Bytes{0xDB, 0xA5, 45, 0},
         "is too short for the file information block of "
         "Word 2.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(reasonFor(c.file), c.reason) << c.name;
}

TEST(Word2, OpensTheCorpusFile) {
    const auto path = std::filesystem::path(TAGLOOM_CORPUS) / "doc" / "word2.doc";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus at " << path;
    const auto doc = OpenDocument(path.string());
    ASSERT_GT(doc->paragraphCount(), 100);
    EXPECT_EQ(doc->paragraphText(1), "\tMember of 3GPP (ARIB)");
}

}  // namespace
}  // namespace tagloom::doc::word2
