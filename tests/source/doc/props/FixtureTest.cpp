// The property reader on .doc files LibreOffice wrote (tests/fixtures/docprops, made by
// make-fixtures.sh there), their streams and text read by the program's own readers.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/Utf8.h"
#include "source/doc/props/Formatting.h"
#include "support/DocText.h"

namespace tagloom::doc {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::DocText;
using testing::ReadDocText;

// Pairs a file's text and per-character fcs with a Formatting built from its streams. Each lookup
// goes from needle to text index to fc, and then to properties.
struct Fixture {
    DocText file;
    Formatting formatting;

    // The paragraph holding the first occurrence of needle.
    ParagraphProps paragraphOf(std::u16string_view needle) const {
        // The needle must occur in the text, because the optional from find is dereferenced
        // unchecked. Paragraph properties are asked at the fc of the following paragraph mark,
        // since paragraphAt works from the mark's fc.
        const std::size_t at = *file.find(needle);
        const std::size_t mark = file.text.find(u'\r', at);
        return formatting.paragraphAt(file.fc.at(mark));
    }
    // The runs of needle's characters (one piece: the fcs are contiguous).
    std::vector<CharRun> runsOf(std::u16string_view needle) const {
        const std::size_t at = *file.find(needle);
        const ParagraphProps paragraph = paragraphOf(needle);
        // Width is the byte distance between the needle's first two characters: 2 for 16-bit text,
        // 1 for compressed text. The end fc is the last character's fc plus this width. For
        // example, "bold" starting at fc 1000 in 16-bit text gives the range 1000 to 1006+2, which
        // is 1008.
        const std::uint32_t width = file.fc.at(at + 1) - file.fc.at(at);
        std::vector<CharRun> runs;
        // The paragraph's istd is passed because character formatting resolves through the
        // paragraph style first. That is how "bold by style" comes out bold with no direct sprm.
        formatting.charRuns(file.fc.at(at), file.fc.at(at + needle.size() - 1) + width,
                            paragraph.istd, runs);
        return runs;
    }
};

Fixture load(const std::string& name) {
    DocText file = ReadDocText(std::string(TAGLOOM_FIXTURES) + "/docprops/" + name);
    Formatting formatting(file.fib, file.wordDocument, file.table, name);
    return Fixture{std::move(file), std::move(formatting)};
}

// Each needle must come out as exactly one run with exactly the listed format. An empty format
// `{}` means plain text.
TEST(DocFixtures, FormatsDirectAndThroughStyles) {
    const Fixture doc = load("formats.doc");
    struct Case {
        const char16_t* text;
        CharFormat format;
    };
    const Case cases[] = {
        {u"plain ", {}},
        {u"bold", {true, false, false, UnderlineNone}},
        {u"italic", {false, true, false, UnderlineNone}},
        {u"caps", {false, false, true, UnderlineNone}},
        {u"single", {false, false, false, UnderlineSingle}},
        {u"double", {false, false, false, UnderlineDouble}},
        {u"words", {false, false, false, UnderlineWords}},
        {u"dotted", {false, false, false, UnderlineDotted}},
        {u"thick", {false, false, false, UnderlineThick}},
        {u"wavy", {false, false, false, UnderlineOther}},
        {u"bold by style", {true, false, false, UnderlineNone}},  // paragraph style
        {u"not bold", {}},                                        // direct 0 over the style
        {u"strong", {true, false, false, UnderlineNone}},         // character style
        {u"strong italic", {true, true, false, UnderlineNone}},   // character style and direct
        {u"caps by style", {false, false, true, UnderlineSingle}},
        {u"no caps", {false, false, false, UnderlineSingle}},
        {u"no underline", {false, false, true, UnderlineNone}},
    };
    for (const Case& c : cases) {
        const std::vector<CharRun> runs = doc.runsOf(c.text);
        const std::string text = utf8::FromUtf16(c.text);
        // ASSERT stops at the first needle split into several runs, since indexing runs[0] alone
        // would hide the split.
        ASSERT_EQ(runs.size(), 1u) << text;
        EXPECT_EQ(runs[0].props.format, c.format) << text;
    }
    EXPECT_EQ(doc.formatting.styleName(doc.paragraphOf(u"bold by style").istd), "Bold Para");
    EXPECT_EQ(doc.formatting.styleName(doc.paragraphOf(u"caps by style").istd), "Caps Para");
}

TEST(DocFixtures, ListsByStyleAndDirectWithLevels) {
    const Fixture doc = load("lists.doc");
    struct Case {
        const char16_t* text;
        const char* style;
        ListInfo list;
    };
    // Needles ending in a carriage return keep "number 1" from matching the start of "number 1.1".
    // The style column checks that "not in list" keeps its list style while leaving the list.
    const Case cases[] = {
        {u"before", "Normal", {}},
        {u"bullet 1", "List Bullet", {ListKind::Bullets, 1}},
        {u"bullet 2", "List Bullet", {ListKind::Bullets, 1}},
        {u"between", "Normal", {}},
        {u"number 1\r", "List Number", {ListKind::Numbered, 1}},
        {u"number 1.1\r", "Normal", {ListKind::Numbered, 2}},
        {u"number 1.1.1", "Normal", {ListKind::Numbered, 3}},
        {u"number 2", "List Number", {ListKind::Numbered, 1}},
        {u"direct bullet", "Normal", {ListKind::Bullets, 1}},
        {u"not in list", "List Number", {}},  // numId 0 over the style's list
        {u"after", "Normal", {}},
    };
    for (const Case& c : cases) {
        const ParagraphProps p = doc.paragraphOf(c.text);
        const std::string text = utf8::FromUtf16(c.text);
        EXPECT_EQ(doc.formatting.styleName(p.istd), c.style) << text;
        EXPECT_EQ(p.list.kind, c.list.kind) << text;
        EXPECT_EQ(p.list.level, c.list.level) << text;
    }
}

// Some writers store the FKP page numbers of a file over 32 MiB cut to their low 16 bits.
// The same damage on a small file: every FKP moved 65,536 pages further, its old page
// overwritten with text, the bin tables keeping the old (now low 16 bits of the new) numbers.
struct CutPages {
    Bytes wordDocument;
    std::vector<std::uint32_t> moved;  // the old page numbers
};

CutPages cutPageNumbers(const DocText& file) {
    // One FKP page is 512 bytes. Adding kCut (65,536 pages, 32 MiB) to a page number leaves its
    // low 16 bits unchanged, which is exactly the damage being imitated.
    constexpr std::size_t kPage = 512, kCut = 0x10000;
    CutPages cut{file.wordDocument, {}};
    // Both bin tables are handled the same way: character properties first, then paragraph
    // properties. The order of `moved` follows them.
    for (const auto& [fc, lcb] : {std::pair{file.fib.fcPlcfBteChpx, file.fib.lcbPlcfBteChpx},
                                  std::pair{file.fib.fcPlcfBtePapx, file.fib.lcbPlcfBtePapx}}) {
        // A bin table of n entries holds n+1 four-byte fcs followed by n four-byte page numbers,
        // so lcb is 8n+4. For example, an lcb of 20 gives n = 2.
        const std::size_t n = (lcb - 4) / 8;
        for (std::size_t i = 0; i < n; ++i) {
            // Page number i lies just after the n+1 fcs.
            const std::size_t at = fc + (n + 1) * 4 + 4 * i;
            // Three little-endian bytes are read and masked to their low 22 bits, so the top byte
            // of the entry is ignored.
            cut.moved.push_back(
                (file.table[at] | (file.table[at + 1] << 8) | (file.table[at + 2] << 16)) &
                0x3FFFFF);
        }
    }
    // The stream is grown, zero-filled, to reach past page kCut plus the old page count. For
    // example, a 10-page stream grows to (65,536+10+1) × 512 bytes.
    cut.wordDocument.resize((kCut + file.wordDocument.size() / kPage + 1) * kPage, 0);
    // All pages are copied before any is overwritten. This way no moved FKP is copied from a page
    // already filled with 'x'.
    for (std::uint32_t pn : cut.moved) {
        std::copy_n(file.wordDocument.begin() + pn * kPage, kPage,
                    cut.wordDocument.begin() + (pn + kCut) * kPage);
    }
    for (std::uint32_t pn : cut.moved) {
        std::fill_n(cut.wordDocument.begin() + pn * kPage, kPage, 'x');
    }
    return cut;
}

// Compares two readers of the same text mark by mark: the paragraph's istd and list first, then
// every character's runs from the paragraph start through its mark, each asked one character at a
// time.
void expectSameProperties(const DocText& file, const Formatting& expected,
                          const Formatting& found) {
    std::size_t start = 0;
    for (std::size_t mark = file.text.find(u'\r'); mark != std::u16string::npos;
         start = mark + 1, mark = file.text.find(u'\r', start)) {
        const ParagraphProps a = expected.paragraphAt(file.fc[mark]);
        const ParagraphProps b = found.paragraphAt(file.fc[mark]);
        EXPECT_EQ(a.istd, b.istd) << "paragraph ending at " << mark;
        EXPECT_EQ(a.list.kind, b.list.kind) << mark;
        EXPECT_EQ(a.list.level, b.list.level) << mark;
        std::vector<CharRun> runsA, runsB;
        for (std::size_t i = start; i <= mark; ++i) {
            expected.charRuns(file.fc[i], file.fc[i] + 1, a.istd, runsA);
            found.charRuns(file.fc[i], file.fc[i] + 1, b.istd, runsB);
        }
        ASSERT_EQ(runsA.size(), runsB.size()) << mark;
        for (std::size_t i = 0; i < runsA.size(); ++i) {
            EXPECT_EQ(runsA[i].props.format, runsB[i].props.format) << mark;
        }
    }
}

TEST(DocFixtures, PageNumbersCutTo16BitsAreRepaired) {
    const DocText file = ReadDocText(std::string(TAGLOOM_FIXTURES) + "/docprops/formats.doc");
    const Formatting sound(file.fib, file.wordDocument, file.table, "formats.doc");
    const CutPages cut = cutPageNumbers(file);
    ASSERT_FALSE(cut.moved.empty());
    // The repaired reader gets the damaged WordDocument but the unchanged table stream, so its bin
    // tables still hold the old, cut page numbers.
    const Formatting repaired(file.fib, cut.wordDocument, file.table, "cut.doc");
    expectSameProperties(file, sound, repaired);
    // Exactly two warnings are expected, one per bin table, with the character property table
    // first.
    ASSERT_EQ(repaired.warnings().size(), 2u);
    EXPECT_NE(repaired.warnings()[0].find("character property table names "), std::string::npos);
    EXPECT_NE(repaired.warnings()[0].find("of its pages by the low 16 bits"), std::string::npos)
        << repaired.warnings()[0];
    EXPECT_NE(repaired.warnings()[1].find("paragraph property"), std::string::npos);
    // The undamaged reader warns of nothing, so the warnings above come from the damage alone.
    EXPECT_TRUE(sound.warnings().empty());

    // Without the pages further on nothing can be repaired: that is said too.
    Bytes lost = cut.wordDocument;
    // Zeroing everything from page 65,536 onward removes the moved FKPs, while their old pages
    // still hold 'x'. The pages are then found nowhere, and a warning must say so.
    std::fill(lost.begin() + 0x10000 * 512, lost.end(), 0);
    const Formatting unrepaired(file.fib, lost, file.table, "lost.doc");
    ASSERT_FALSE(unrepaired.warnings().empty());
    EXPECT_NE(unrepaired.warnings()[0].find("no repair finds them"), std::string::npos)
        << unrepaired.warnings()[0];
}

}  // namespace
}  // namespace tagloom::doc
