// The property reader on .doc files LibreOffice wrote (tests/fixtures/docprops, made by
// make-fixtures.sh there), read through a test-only stream and piece helper.
#include <gtest/gtest.h>

#include "base/Utf8.h"
#include "source/doc/props/Formatting.h"
#include "support/DocFile.h"

namespace tagloom::doc {
namespace {

using testing::DocFile;
using testing::readDocFile;

struct Fixture {
    DocFile file;
    Formatting formatting;

    // The paragraph holding the first occurrence of needle.
    ParagraphProps paragraphOf(std::u16string_view needle) const {
        const std::size_t at = *file.find(needle);
        const std::size_t mark = file.text.find(u'\r', at);
        return formatting.paragraphAt(file.fc.at(mark));
    }
    // The runs of needle's characters (one piece: the fcs are contiguous).
    std::vector<CharRun> runsOf(std::u16string_view needle) const {
        const std::size_t at = *file.find(needle);
        const ParagraphProps paragraph = paragraphOf(needle);
        const std::uint32_t width = file.fc.at(at + 1) - file.fc.at(at);
        std::vector<CharRun> runs;
        formatting.charRuns(file.fc.at(at), file.fc.at(at + needle.size() - 1) + width,
                            paragraph.istd, runs);
        return runs;
    }
};

std::optional<Fixture> load(const std::string& name) {
    auto file = readDocFile(std::string(TAGLOOM_FIXTURES) + "/docprops/" + name);
    if (!file) return std::nullopt;
    Formatting formatting(file->fib, file->wordDocument, file->table, name);
    return Fixture{std::move(*file), std::move(formatting)};
}

TEST(DocFixtures, FormatsDirectAndThroughStyles) {
    const auto doc = load("formats.doc");
    ASSERT_TRUE(doc) << "tests/fixtures/docprops/formats.doc";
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
        const std::vector<CharRun> runs = doc->runsOf(c.text);
        const std::string text = utf8::fromUtf16(c.text);
        ASSERT_EQ(runs.size(), 1u) << text;
        EXPECT_EQ(runs[0].props.format, c.format) << text;
    }
    EXPECT_EQ(doc->formatting.styleName(doc->paragraphOf(u"bold by style").istd), "Bold Para");
    EXPECT_EQ(doc->formatting.styleName(doc->paragraphOf(u"caps by style").istd), "Caps Para");
}

TEST(DocFixtures, ListsByStyleAndDirectWithLevels) {
    const auto doc = load("lists.doc");
    ASSERT_TRUE(doc) << "tests/fixtures/docprops/lists.doc";
    struct Case {
        const char16_t* text;
        const char* style;
        ListInfo list;
    };
    const Case cases[] = {
        {u"before", "Normal", {0, 0}},
        {u"bullet 1", "List Bullet", {2, 1}},
        {u"bullet 2", "List Bullet", {2, 1}},
        {u"between", "Normal", {0, 0}},
        {u"number 1\r", "List Number", {3, 1}},
        {u"number 1.1\r", "Normal", {3, 2}},
        {u"number 1.1.1", "Normal", {3, 3}},
        {u"number 2", "List Number", {3, 1}},
        {u"direct bullet", "Normal", {2, 1}},
        {u"not in list", "List Number", {0, 0}},  // numId 0 over the style's list
        {u"after", "Normal", {0, 0}},
    };
    for (const Case& c : cases) {
        const ParagraphProps p = doc->paragraphOf(c.text);
        const std::string text = utf8::fromUtf16(c.text);
        EXPECT_EQ(doc->formatting.styleName(p.istd), c.style) << text;
        EXPECT_EQ(p.list.type, c.list.type) << text;
        EXPECT_EQ(p.list.level, c.list.level) << text;
    }
}

}  // namespace
}  // namespace tagloom::doc
