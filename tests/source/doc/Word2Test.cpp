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
    EXPECT_NE(doc->warnings()[0].find("lists, tables"), std::string::npos);
    ASSERT_EQ(doc->hyperlinks(2).size(), 1u);
    EXPECT_EQ(doc->hyperlinks(2)[0].address, "http://example.org/");
    // A Russian file's bytes are Windows-1251.
    EXPECT_EQ(ReadWord2Document(word2File("\xCC\xE8\xF0\r\n", 0x0419), "w2.doc")->paragraphText(1),
              "\u041C\u0438\u0440");
}

// A file with formatting: a heading and a paragraph in a user style that is bold, with one word
// set italic in small caps; the FKPs on pages 1 and 2, the stylesheet and bin tables behind them.
Bytes formattedFile() {
    const std::string text = "Title\r\nBody with word.\r\n";
    Bytes file = word2File(text);
    file.resize(0x700, 0);
    const std::uint32_t t = 0x180, body = t + 7, word = body + 10, end = t + text.size();
    // Character runs: "word" has a CHPX (bold, italic, small caps).
    Bytes& f = file;
    const std::size_t chp = 0x200;
    put(f, chp + 0, t, 4);
    put(f, chp + 4, word, 4);
    put(f, chp + 8, word + 4, 4);
    put(f, chp + 12, end, 4);
    f[chp + 16 + 1] = 0x80;  // the second run's CHPX at byte 0x100
    f[chp + 0x100] = 1;
    f[chp + 0x101] = 0x23;
    f[chp + 511] = 3;
    // Paragraphs: stc 254 (heading 1), then stc 1.
    const std::size_t pap = 0x400;
    put(f, pap + 0, t, 4);
    put(f, pap + 4, body, 4);
    put(f, pap + 8, end, 4);
    f[pap + 12] = 0x80;
    f[pap + 13] = 0x88;
    f[pap + 0x100] = 4;
    f[pap + 0x101] = 254;
    f[pap + 0x110] = 4;
    f[pap + 0x111] = 1;
    f[pap + 511] = 2;
    // Stylesheet: cstcStd 2, so the entries are stc 254, 255, 0, 1.
    const Bytes stsh = {2,    0,    11, 0,    0,    0xFF, 0, 5,    'Q', 'u', 'o',  't',
                        'e',  7,    0,  0xFF, 0xFF, 0xFF, 1, 0x01, 6,   0,   0xFF, 0xFF,
                        0xFF, 0xFF, 4,  0,    0,    0,    0, 0,    0,   0,   1,    0};
    std::copy(stsh.begin(), stsh.end(), f.begin() + 0x600);
    put(f, 0x5E, 0x600, 4);
    put(f, 0x62, static_cast<std::uint32_t>(stsh.size()), 2);
    // Bin tables: one page each.
    put(f, 0x640, t, 4);
    put(f, 0x644, end, 4);
    put(f, 0x648, 1, 2);
    put(f, 0x650, t, 4);
    put(f, 0x654, end, 4);
    put(f, 0x658, 2, 2);
    put(f, 0xA0, 0x640, 4);
    put(f, 0xA4, 10, 2);
    put(f, 0xA6, 0x650, 4);
    put(f, 0xAA, 10, 2);
    return file;
}

TEST(Word2, ReadsParagraphStylesAndCharacterFormats) {
    const auto doc = ReadWord2Document(formattedFile(), "w2.doc");
    ASSERT_EQ(doc->paragraphCount(), 2);
    EXPECT_EQ(doc->paragraphStyle(1), "Heading 1");
    EXPECT_EQ(doc->paragraphStyle(2), "Quote");
    EXPECT_EQ(doc->paragraphText(2), "Body with word.");
    // The style makes the paragraph bold; the run's own format adds italic and small caps.
    std::string runs;
    for (const FormatRun& run : doc->formatRuns(2))
        runs += std::to_string(run.start) + "+" + std::to_string(run.length) +
                (run.format.bold ? "b" : "") + (run.format.italic ? "i" : "") +
                (run.format.smallCaps ? "s" : "") + " ";
    EXPECT_EQ(runs.rfind("0+10b 10+4bis 14+", 0), 0u) << runs;
    ASSERT_EQ(doc->warnings().size(), 1u);
    EXPECT_EQ(doc->warnings()[0].find("paragraph styles"), std::string::npos);
}

TEST(Word2, NamesABuiltinStyleTheSheetLeavesOut) {
    Bytes file = formattedFile();
    file[0x400 + 0x101] = 253;  // heading 2, which the stylesheet does not hold
    file[0x400 + 0x111] = 7;    // a user style code the stylesheet does not hold
    const auto doc = ReadWord2Document(file, "w2.doc");
    EXPECT_EQ(doc->paragraphStyle(1), "Heading 2");
    EXPECT_EQ(doc->paragraphStyle(2), "Normal");
}

TEST(Word2, DamagedFormattingLeavesTheTextWithAWarning) {
    Bytes beyondPage = formattedFile();
    put(beyondPage, 0x648, 0x40, 2);  // a CHPX page beyond the file
    Bytes cutStylesheet = formattedFile();
    put(cutStylesheet, 0x602, 0x70, 2);  // the style names reach beyond the stylesheet
    Bytes crowdedPage = formattedFile();
    crowdedPage[0x400 + 511] = 200;  // more paragraphs than a page holds
    for (const Bytes& file : {beyondPage, cutStylesheet, crowdedPage}) {
        const auto doc = ReadWord2Document(file, "w2.doc");
        ASSERT_EQ(doc->paragraphCount(), 2);
        EXPECT_EQ(doc->paragraphText(2), "Body with word.");
        EXPECT_EQ(doc->paragraphStyle(1), "Normal");
        ASSERT_EQ(doc->warnings().size(), 2u);
        EXPECT_NE(doc->warnings()[0].find("is damaged"), std::string::npos) << doc->warnings()[0];
    }
}

// A footnote behind the main text, its reference after "Body".
Bytes footnoteFile() {
    const std::string main = "Body\x02.\r\n", note = "\x02 A note.\r\n";
    Bytes file = word2File(main + note);
    put(file, 52, static_cast<std::uint32_t>(main.size()), 4);
    put(file, 56, static_cast<std::uint32_t>(note.size()), 4);
    file.resize(0x1E0, 0);
    put(file, 0x1C0, 4, 4);  // PlcffndRef: the reference at CP 4, then its FRD
    put(file, 0x1C4, static_cast<std::uint32_t>(main.size()), 4);
    put(file, 0x1C8, 1, 2);
    put(file, 0x64, 0x1C0, 4);
    put(file, 0x68, 10, 2);
    put(file, 0x1D0, 0, 4);  // PlcffndTxt: the text of the note, and one CP more
    put(file, 0x1D4, static_cast<std::uint32_t>(note.size()), 4);
    put(file, 0x1D8, static_cast<std::uint32_t>(note.size()), 4);
    put(file, 0x6A, 0x1D0, 4);
    put(file, 0x6E, 12, 2);
    return file;
}

TEST(Word2, ReadsFootnotes) {
    const auto doc = ReadWord2Document(footnoteFile(), "w2.doc");
    ASSERT_EQ(doc->paragraphCount(), 1);
    ASSERT_EQ(doc->footnotes(1).size(), 1u);
    EXPECT_EQ(doc->footnotes(1)[0].offset, 4);
    EXPECT_NE(doc->footnotes(1)[0].text.find("A note."), std::string::npos)
        << doc->footnotes(1)[0].text;
    EXPECT_EQ(doc->warnings().size(), 1u);

    // Damaged note tables leave the notes out, with a word why; the text stays.
    Bytes damaged = footnoteFile();
    put(damaged, 0x68, 0x4000, 2);
    const auto rest = ReadWord2Document(damaged, "w2.doc");
    ASSERT_EQ(rest->paragraphCount(), 1);
    EXPECT_TRUE(rest->footnotes(1).empty());
    ASSERT_EQ(rest->warnings().size(), 2u);
    EXPECT_NE(rest->warnings()[0].find("footnote tables"), std::string::npos);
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
    // The group headings are bold, the rows beneath them not.
    ASSERT_FALSE(doc->formatRuns(1).empty());
    EXPECT_TRUE(doc->formatRuns(1).back().format.bold);
    for (const FormatRun& run : doc->formatRuns(2)) EXPECT_FALSE(run.format.bold);
}

}  // namespace
}  // namespace tagloom::doc::word2
