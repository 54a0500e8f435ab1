// Word 6.0 / Word 95 documents: built in memory for each feature and each kind of damage, and the
// real files of the shared corpus when it is present.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "source/SourceError.h"
#include "source/doc/DocReader.h"
#include "source/ole/CompoundFile.h"
#include "support/Word6Builder.h"

namespace tagloom::doc::word6 {
namespace {

using test::Doc6;
using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<StoredDocument> read(const Bytes& stream) {
    return ReadDocStreams(stream, {}, "w6.doc");
}

std::string errorOf(const Bytes& stream) {
    try {
        read(stream);
    } catch (const SourceError& e) {
        EXPECT_EQ(e.file(), "w6.doc");
        return e.reason();
    }
    return "(opens)";
}

std::vector<std::string> texts(const StoredDocument& doc) {
    std::vector<std::string> out;
    for (std::int64_t p = 1; p <= doc.paragraphCount(); ++p) out.push_back(doc.paragraphText(p));
    return out;
}

using V = std::vector<std::string>;
using G = std::vector<std::uint8_t>;

// A document with a Normal style, a built-in heading stored under its internal name, a user
// style based on the heading, and a character style.
Doc6 styledDoc() {
    Doc6 d;
    d.text = "Title\rBody bold italic under caps\rPlain\r";
    d.styles = {{0, "Normal", 1, 0x0FFF, 0, {}, {}},
                {1, "heading 1", 1, 0, 1, {}, {85, 1}},  // bold
                {10, "Default Paragraph Font", 2, 0x0FFF, 65, {}, {}},
                {11, "Quote", 1, 1, 0x0FFE, {}, {86, 1}},  // italic, bold from its base
                {12, "Strong", 2, 0x0FFF, 0x0FFE, {}, {85, 1}}};
    d.paragraphs = {{5, 1, {}}, {33, 0, {}}, {39, 11, {}}};
    // "bold" by character style, "italic" direct, "under" single underline, "caps" small caps.
    d.runs = {{11, 15, {80, 12, 0}},
              {16, 22, {86, 1}},
              {23, 28, {94, 1}},
              {29, 33, {90, 1}},
              {34, 36, {85, 0}}};  // bold off inside the bold+italic "Quote"
    return d;
}

TEST(Word6, ReadsTextStylesAndCharacterFormats) {
    const auto doc = read(test::Build(styledDoc()));
    EXPECT_EQ(texts(*doc), (V{"Title", "Body bold italic under caps", "Plain"}));
    EXPECT_EQ(doc->paragraphStyle(1), "Heading 1");
    EXPECT_EQ(doc->paragraphStyle(2), "Normal");
    EXPECT_EQ(doc->paragraphStyle(3), "Quote");

    const auto heading = doc->formatRuns(1);
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_TRUE(heading[0].format.bold);
    EXPECT_EQ(heading[0].length, 6);  // the mark included

    struct Expected {
        std::int64_t start, length;
        CharFormat format;
    };
    const Expected body[] = {{5, 4, {true, false, false, UnderlineNone}},
                             {10, 6, {false, true, false, UnderlineNone}},
                             {17, 5, {false, false, false, UnderlineSingle}},
                             {23, 4, {false, false, true, UnderlineNone}}};
    const auto runs = doc->formatRuns(2);
    std::vector<FormatRun> marked;
    for (const FormatRun& r : runs)
        if (r.format != CharFormat{}) marked.push_back(r);
    ASSERT_EQ(marked.size(), std::size(body));
    for (std::size_t i = 0; i < marked.size(); ++i) {
        EXPECT_EQ(marked[i].start, body[i].start) << i;
        EXPECT_EQ(marked[i].length, body[i].length) << i;
        EXPECT_EQ(marked[i].format, body[i].format) << i;
    }
    // The style's bold switched off directly: italic alone on "Pl".
    const auto quote = doc->formatRuns(3);
    ASSERT_GE(quote.size(), 2u);
    EXPECT_EQ(quote[0].length, 2);
    EXPECT_EQ(quote[0].format, (CharFormat{false, true, false, UnderlineNone}));
    EXPECT_EQ(quote[1].format, (CharFormat{true, true, false, UnderlineNone}));
}

// Each byte in the code page the file names: its language, its Macintosh character set, or the
// character set of the font a run is set in.
TEST(Word6, DecodesTextInTheFilesCodePage) {
    struct Case {
        const char* name;
        std::uint16_t lid;
        std::uint16_t chse;
        std::uint8_t fontCharset;  // of the font the run is set in; 0 for none
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"English", 0x0409, 0, 0, "\x80\x93q\x94", "\u20AC\u201Cq\u201D"},
        {"Czech", 0x0405, 0, 0, "\x8A\x9A\xE8", "\u0160\u0161\u010D"},
        {"Russian", 0x0419, 0, 0, "\xCC\xE8\xF0", "\u041C\u0438\u0440"},
        {"Greek", 0x0408, 0, 0, "\xC1\xE1", "\u0391\u03B1"},
        {"Turkish", 0x041F, 0, 0, "\xD0\xFD", "\u011E\u0131"},
        {"Polish", 0x0415, 0, 0, "\xA3\xB3", "\u0141\u0142"},
        {"Macintosh", 0x0409, 256, 0, "\x8A\xD2", "\u00E4\u201C"},
        {"Cyrillic font", 0x0409, 0, 204, "\xCC\xE8\xF0", "\u041C\u0438\u0440"},
        {"Central European font", 0x0409, 0, 238, "\x9A", "\u0161"},
        {"ANSI font in Russian", 0x0419, 0, 0, "\xE0", "\u0430"},
    };
    for (const Case& c : cases) {
        Doc6 d;
        d.lid = c.lid;
        d.chse = c.chse;
        d.text = "a" + c.bytes + "\r";
        if (c.fontCharset != 0) {
            d.fonts = {{"Times New Roman", 0}, {"Special", c.fontCharset}};
            d.runs = {{1, static_cast<std::uint32_t>(1 + c.bytes.size()), {93, 1, 0}}};
        }
        const auto doc = read(test::Build(d));
        EXPECT_EQ(doc->paragraphText(1), std::string("a") + c.expected) << c.name;
    }
    // Style names are in the same code page.
    Doc6 d;
    d.lid = 0x0419;
    d.text = "x\r";
    d.styles = {{0, "\xCE\xE1\xFB\xF7\xED\xFB\xE9", 1, 0x0FFF, 0, {}, {}}};
    EXPECT_EQ(read(test::Build(d))->paragraphStyle(1),
              "\u041E\u0431\u044B\u0447\u043D\u044B\u0439");
}

TEST(Word6, ReadsFieldsLinksAndNotes) {
    Doc6 d;
    // Main text: a link, a date field, two note references (code 2); then the footnote's text and
    // the endnote's text in their subdocuments.
    const std::string main =
        "See \x13 HYPERLINK \"http://example.org/\" \x14the site\x15 on \x13 DATE \x14"
        "12/12/97\x15.\x02 End\x02\r";
    d.text = main + "\x02 Foot note\r" + "\x02 End note\r";
    d.ccpText = static_cast<std::uint32_t>(main.size());
    d.ccpFtn = 12;
    d.ccpEdn = 11;
    const std::uint32_t firstRef = static_cast<std::uint32_t>(main.find('\x02'));
    const std::uint32_t secondRef = static_cast<std::uint32_t>(main.rfind('\x02'));
    d.footnotes = {{firstRef}, {0, 12}};
    d.endnotes = {{secondRef}, {0, 11}};
    const auto doc = read(test::Build(d));
    ASSERT_EQ(doc->paragraphCount(), 1);
    EXPECT_EQ(doc->paragraphText(1), "See the site on 12/12/97.\x02 End\x02");
    const auto links = doc->hyperlinks(1);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].address, "http://example.org/");
    EXPECT_EQ(links[0].displayText, "the site");
    EXPECT_EQ(links[0].start, 4);
    const auto notes = doc->footnotes(1);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].text, "Foot note");
    EXPECT_EQ(notes[0].number, 1);
    EXPECT_EQ(notes[0].offset, 25);
    EXPECT_EQ(notes[1].text, "End note");
    EXPECT_TRUE(notes[1].endnote);
    EXPECT_EQ(notes[1].number, 1);  // endnotes count apart
}

TEST(Word6, ReadsTablesAndAutoNumberedLists) {
    Doc6 d;
    // A 2-cell row (cells end with 7, the row end is a 7 of its own), then list paragraphs:
    // numbered and bulleted directly, a numbered heading level through its style.
    d.text =
        "A\x07"
        "B\x07\x07"
        "one\rdot\rsub\rplain\r";
    d.styles = {{0, "Normal", 1, 0x0FFF, 0, {}, {}}, {2, "heading 2", 1, 0, 2, {13, 2}, {}}};
    const G inTable = {24, 1};
    const G rowEnd = {24, 1, 25, 1};
    d.paragraphs = {{1, 0, inTable},   {3, 0, inTable}, {4, 0, rowEnd}, {8, 0, {13, 10}},
                    {12, 0, {13, 11}}, {16, 2, {}},     {22, 0, {}}};
    const auto doc = read(test::Build(d));
    EXPECT_EQ(texts(*doc), (V{"A", "B", "one", "dot", "sub", "plain"}));
    struct Expected {
        int type, level;
    };
    const Expected lists[] = {{0, 0}, {0, 0}, {3, 1}, {2, 1}, {3, 2}, {0, 0}};
    for (std::int64_t p = 1; p <= doc->paragraphCount(); ++p) {
        EXPECT_EQ(static_cast<int>(doc->listInfo(p).kind), lists[p - 1].type) << p;
        EXPECT_EQ(doc->listInfo(p).level, lists[p - 1].level) << p;
    }
    EXPECT_EQ(doc->paragraphStyle(5), "Heading 2");
}

// Text set in a symbol font (directly or through its paragraph style) and the symbol property show
// the characters the fonts draw; text deleted under revision marks is left out even where it
// looks like the kept text beside it.
TEST(Word6, ShowsSymbolFontsAndLeavesDeletedTextOut) {
    Doc6 d;
    d.text = "x abg \xB0 \xFC ( y\rabg\rkeep gone keep\r";
    d.fonts = {{"Times New Roman", 0}, {"Symbol", 2}, {"Wingdings", 2}};
    d.styles = {{0, "Normal", 1, 0x0FFF, 0, {}, {}}, {1, "Greek", 1, 0, 0x0FFE, {}, {93, 1, 0}}};
    d.runs = {{2, 5, {93, 1, 0}},
              {6, 7, {93, 1, 0}},
              {8, 9, {93, 2, 0}},
              {10, 11, {74, 3, 1, 0, 0xB0}},  // sprmCSymbol: Symbol's degree sign
              {23, 28, {65, 1}}};             // sprmCFStrikeRM
    d.paragraphs = {{13, 0, {}}, {17, 1, {}}, {32, 0, {}}};
    const auto doc = read(test::Build(d));
    EXPECT_EQ(texts(*doc), (V{"x \u03B1\u03B2\u03B3 \u00B0 \u2714 \u00B0 y", "\u03B1\u03B2\u03B3",
                              "keep keep"}));
}

// A fast-saved file: pieces stored out of order, formatting in the pieces' Prms (one sprm in the
// Prm itself, or a grpprl of the CLX).
TEST(Word6, ReadsFastSavedFiles) {
    Doc6 d;
    d.complex = true;
    d.text = "first second third\r";
    d.pieceLengths = {6, 7, 6};
    d.piecePrms = {0, static_cast<std::uint16_t>((85 << 1) | (1 << 8)), 1};  // bold; Prc 0
    d.prcs = {{86, 1}};                                                      // italic
    const auto doc = read(test::Build(d));
    EXPECT_EQ(doc->paragraphText(1), "first second third");
    const auto runs = doc->formatRuns(1);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].start, 6);
    EXPECT_TRUE(runs[1].format.bold);
    EXPECT_EQ(runs[2].start, 13);
    EXPECT_TRUE(runs[2].format.italic);
}

// Word 6 bin tables may name fewer pages than the FIB counts (cpnBteChp): the others follow the
// last named page and answer for the FCs their own rgfc gives.
TEST(Word6, ReadsPagesTheBinTableLeavesOut) {
    Doc6 d;
    d.text = "plain bold\r";
    d.runs = {{0, 6, {}}};
    Bytes s = test::Build(d);
    const auto u32 = [&](std::size_t pos) {
        return static_cast<std::uint32_t>(s[pos] | (s[pos + 1] << 8) | (s[pos + 2] << 16) |
                                          (s[pos + 3] << 24));
    };
    // The bin table names the first page only; the page behind it (where the empty PAPX page
    // was) becomes a second CHPX page with bold for "bold\r".
    const std::size_t bte = u32(test::kFibBteChpx);
    const std::size_t page = (s[bte + 8] | (s[bte + 9] << 8)) + 1;
    test::Put32(s, bte + 4, test::kTextStart + 6);
    test::Put16(s, test::kFibCpnBteChp, 2);
    test::Put32(s, test::kFibBtePapx + 4, 0);
    std::fill(s.begin() + page * 512, s.begin() + page * 512 + 512, 0);
    test::Put32(s, page * 512, test::kTextStart + 6);
    test::Put32(s, page * 512 + 4, test::kTextStart + 11);
    s[page * 512 + 8] = 250;  // the CHPX at 500: cb 2, sprmCFBold 1
    s[page * 512 + 500] = 2;
    s[page * 512 + 501] = 85;
    s[page * 512 + 502] = 1;
    s[page * 512 + 511] = 1;
    const auto document = read(s);
    const auto runs = document->formatRuns(1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].start, 6);
    EXPECT_TRUE(runs[1].format.bold);
}

// Damage to each structure: a message naming it, never a crash.
TEST(Word6, RefusesDamagedFilesWithAReason) {
    struct Case {
        const char* name;
        void (*damage)(Bytes&);
        const char* reason;
    };
    const Case cases[] = {
        {"FIB cut short", [](Bytes& s) { s.resize(300); },
         "the WordDocument stream is too short for its file information block"},
        {"encrypted", [](Bytes& s) { s[test::kFibFlags + 1] |= 0x01; }, "is password-protected"},
        {"Japanese edition", [](Bytes& s) { test::Put16(s, test::kFibLid, 0x0411); },
         "is a Word 6/95 document of an East Asian edition (double-byte text), which is not "
         "supported"},
        {"negative text length", [](Bytes& s) { test::Put32(s, test::kFibCcpText, 0x80000000u); },
         "the file information block gives a negative text length"},
        {"text beyond the stream", [](Bytes& s) { test::Put32(s, test::kFibFcMac, 0x7FFFFFFF); },
         "the text lies outside the WordDocument stream"},
        {"stylesheet beyond the stream",
         [](Bytes& s) { test::Put32(s, test::kFibStshf + 4, 0x00FFFFFF); },
         "the stylesheet is damaged: it does not fit the file"},
        {"style beyond the stylesheet",
         [](Bytes& s) {
             const std::size_t stsh = s[test::kFibStshf] | (s[test::kFibStshf + 1] << 8);
             test::Put16(s, stsh + 16, 0x7FFF);
         },
         "the stylesheet is damaged: style 0 lies beyond its end"},
        {"bin table beyond the stream",
         [](Bytes& s) { test::Put32(s, test::kFibBteChpx, 0x00FFFFFF); },
         "the character property bin table is damaged: it does not fit the file"},
        {"FKP page beyond the stream",
         [](Bytes& s) {
             const std::size_t bte = s[test::kFibBtePapx] | (s[test::kFibBtePapx + 1] << 8);
             test::Put16(s, bte + 8, 0x7FFF);
         },
         "the paragraph property table is damaged: page 32767 lies beyond the WordDocument "
         "stream"},
        {"footnote table beyond the stream",
         [](Bytes& s) { test::Put32(s, test::kFibPlcffndRef + 4, 0x00FFFFFF); },
         "the footnote reference table is damaged"},
    };
    for (const Case& c : cases) {
        Bytes s = test::Build(styledDoc());
        c.damage(s);
        EXPECT_EQ(errorOf(s), c.reason) << c.name;
    }

    Doc6 fast;
    fast.complex = true;
    fast.text = "Hello\r";
    fast.pieceLengths = {6};
    const struct {
        const char* name;
        void (*damage)(Bytes&);
        const char* reason;
    } pieceCases[] = {
        {"CLX beyond the stream", [](Bytes& s) { test::Put32(s, test::kFibClx, 0x00FFFFFF); },
         "the piece table (CLX) lies outside the WordDocument stream"},
        {"piece beyond the stream",
         [](Bytes& s) {
             const std::size_t clx = s[test::kFibClx] | (s[test::kFibClx + 1] << 8);
             test::Put32(s, clx + 5 + 8 + 2, 0x00FFFFFF);
         },
         "a piece of text lies outside the WordDocument stream"},
        {"no Pcdt", [](Bytes& s) { s[s[test::kFibClx] | (s[test::kFibClx + 1] << 8)] = 7; },
         "the piece table (CLX) has no Pcdt"},
    };
    for (const auto& c : pieceCases) {
        Bytes s = test::Build(fast);
        c.damage(s);
        EXPECT_EQ(errorOf(s), c.reason) << c.name;
    }
}

// Every single-byte change of a small file reads or fails with a SourceError: no crash, no
// other exception (run under the sanitizers in CI).
TEST(Word6, SurvivesEveryByteFlip) {
    Doc6 d = styledDoc();
    d.text =
        "See \x13 HYPERLINK \"x\" \x14link\x15\x02\r"
        "A\x07\x07"
        "note\r";
    d.ccpText = 24;
    d.ccpFtn = 5;
    d.footnotes = {{19}, {0, 5}};
    d.paragraphs = {{20, 1, {13, 10}}, {22, 0, {24, 1}}, {23, 0, {24, 1, 25, 1}}};
    d.runs = {{0, 4, {85, 1, 94, 3}}, {4, 10, {83, 86, 129}}};
    const Bytes original = test::Build(d);
    ASSERT_NO_THROW(read(original));
    for (std::size_t pos = 0; pos < original.size(); ++pos) {
        for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
            Bytes s = original;
            s[pos] ^= value == 0 ? s[pos] : value;
            try {
                read(s);
            } catch (const SourceError&) {
            }
        }
    }
}

std::unique_ptr<StoredDocument> readCorpus(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const ole::CompoundFile file({std::istreambuf_iterator<char>(in), {}},
                                 path.filename().string());
    return ReadDocDocument(file, path.filename().string());
}

TEST(Word6, CorpusFiles) {
    const std::filesystem::path corpus = std::filesystem::path(TAGLOOM_CORPUS) / "doc";
    if (!std::filesystem::exists(corpus / "Word6.doc")) GTEST_SKIP() << "no corpus at " << corpus;

    EXPECT_EQ(readCorpus(corpus / "Word6.doc")->paragraphText(1),
              "The quick brown fox jumps over the lazy dog");
    const auto word95 = readCorpus(corpus / "Word95.doc");
    ASSERT_EQ(word95->paragraphCount(), 7);
    EXPECT_EQ(word95->paragraphText(5),
              "Paragraph 3. Has some RED text and some BLUE BOLD text in it.");
    EXPECT_EQ(word95->paragraphStyle(5), "Default");
    ASSERT_EQ(word95->formatRuns(5).size(), 3u);
    EXPECT_TRUE(word95->formatRuns(5)[1].format.bold);

    // Russian, fast-saved, over half a million characters.
    const auto russian = readCorpus(corpus / "Bug50955.doc");
    EXPECT_EQ(russian->paragraphText(1),
              "\u041E\u041F\u0415\u0420\u0410\u0426\u0418\u042F "
              "\"\u0425\u0410\u041E\u0421\"");
    EXPECT_EQ(russian->paragraphStyle(1), "\u041E\u0431\u044B\u0447\u043D\u044B\u0439");
    EXPECT_GT(russian->paragraphCount(), 3000);

    // French, fast-saved, a table and a DATE field that keeps its stored result.
    const auto french = readCorpus(corpus / "Bug60942.doc");
    EXPECT_EQ(french->paragraphText(1), "KATALYSE");
    EXPECT_EQ(french->paragraphText(7), "12/12/97");
}

}  // namespace
}  // namespace tagloom::doc::word6
