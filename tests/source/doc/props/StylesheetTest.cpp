#include <gtest/gtest.h>

#include "source/SourceError.h"
#include "source/doc/props/Formatting.h"
#include "source/doc/props/Stylesheet.h"
#include "support/DocBuilder.h"

namespace tagloom::doc {
namespace {

using testing::BuildStsh;
using testing::Bytes;
using testing::Cat;
using testing::DocStreams;
using testing::PrlBytes;
using testing::StyleSpec;

Formatting formattingWith(const std::vector<StyleSpec>& styles, std::uint16_t cbStdBase = 10) {
    DocStreams doc;
    doc.setStylesheet(BuildStsh(styles, cbStdBase));
    return Formatting(doc.fib, doc.wordDocument, doc.table, "styles.doc");
}

TEST(Stylesheet, NamesAsStoredWithBuiltinNamesAsWordShowsThem) {
    for (const std::uint16_t cbStdBase : {10, 18, 12}) {
        std::vector<StyleSpec> styles(7);
        styles[0] = {u"Normal", 1, 0x0FFF, 0};
        styles[5] = {u"", 1, 0, 2};                    // a built-in style whose name was left out
        styles[6] = {u"", 1, 0};                       // a user style without a name
        styles[1] = {u"heading 1,h1", 1, 0, 1};        // built-in, stored lower case, with an alias
        styles[2] = {u"\u00DCberschrift 1", 1, 0, 1};  // a German installation's name
        styles[3].empty = true;
        styles[4] = {u"\u0417\u0430\u0433\u043E\u043B\u043E\u0432\u043E\u043A", 1,
                     0};  // user style
        const Formatting f = formattingWith(styles, cbStdBase);
        SCOPED_TRACE(cbStdBase);
        EXPECT_EQ(f.styleCount(), 7u);
        EXPECT_EQ(f.styleName(0), "Normal");
        EXPECT_EQ(f.styleName(1), "Heading 1,h1");
        EXPECT_EQ(f.styleName(2), "\u00DCberschrift 1");
        EXPECT_EQ(f.styleName(4), "\u0417\u0430\u0433\u043E\u043B\u043E\u0432\u043E\u043A");
        EXPECT_EQ(f.styleName(5), "Heading 2");
        EXPECT_EQ(f.styleName(6), "Style 6");
        // An empty slot or an istd beyond the stylesheet reads as Normal, as Word shows it.
        EXPECT_EQ(f.styleName(3), "Normal");
        EXPECT_EQ(f.styleName(4000), "Normal");
    }
}

TEST(Stylesheet, ReadsUpxsByKind) {
    std::vector<StyleSpec> specs(3);
    specs[0] = {u"Normal", 1, 0x0FFF, 0, PrlBytes(0x460B, {2, 0}), PrlBytes(0x0835, {1})};
    specs[1] = {u"Char", 2, 0x0FFF, 0x0FFE, {}, PrlBytes(0x0836, {0x81})};
    specs[2] = {u"Odd sizes",         1, 0, 0x0FFE, PrlBytes(0x260A, {1}),
                PrlBytes(0x2A3E, {3})};  // odd UPX sizes: padding
    DocStreams doc;
    doc.setStylesheet(BuildStsh(specs));
    const std::vector<Style> styles =
        ReadStylesheet(doc.table, doc.fib.fcStshf, doc.fib.lcbStshf, "x");
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(styles[0].paragraph.ilfo, 2);
    EXPECT_EQ(styles[0].character.bold, Toggle::On);
    EXPECT_EQ(styles[1].stk, kStkCharacter);
    EXPECT_EQ(styles[1].character.italic, Toggle::Flip);
    EXPECT_EQ(styles[2].istdBase, 0);
    EXPECT_EQ(styles[2].paragraph.ilvl, 1);
    EXPECT_EQ(styles[2].character.underline, UnderlineDouble);
}

TEST(Stylesheet, DamagedStylesheetsGiveSourceErrorsNamingTheStyle) {
    std::vector<StyleSpec> specs(3);
    specs[0] = {u"Normal", 1, 0x0FFF, 0};
    specs[1] = {u"Heading", 1, 0, 1, PrlBytes(0x460B, {2, 0})};
    specs[2] = {u"Last", 1, 0};
    const Bytes good = BuildStsh(specs);

    const auto expectError = [](const Bytes& stsh, std::uint32_t lcb, const std::string& reason) {
        try {
            ReadStylesheet(stsh, 0, lcb, "bad.doc");
            ADD_FAILURE() << "no error for " << reason;
        } catch (const SourceError& e) {
            EXPECT_EQ(e.file(), "bad.doc");
            EXPECT_EQ(e.reason(), reason);
        }
    };
    // Cut inside the last style.
    expectError(good, static_cast<std::uint32_t>(good.size() - 3),
                "the stylesheet is damaged: style 2 reaches beyond its stream");
    // The stylesheet reaching beyond the table stream.
    expectError(good, static_cast<std::uint32_t>(good.size() + 1),
                "the stylesheet is damaged: it lies beyond the table stream");
    // A cstd no stream could hold (each LPStd takes 2 bytes at least).
    Bytes many = good;
    many[2] = 0xFF;
    many[3] = 0xFF;
    expectError(many, static_cast<std::uint32_t>(many.size()),
                "the stylesheet is damaged: it claims more styles than it holds");
    // A name longer than its STD.
    Bytes longName = good;
    const std::size_t std1 = 22 + 2 + (good[22] | (good[23] << 8)) + 2;  // style 1's STD
    longName[std1 + 10] = 0xF0;
    expectError(longName, static_cast<std::uint32_t>(longName.size()),
                "the stylesheet is damaged: style 1 reaches beyond its name");
}

// Style chains that loop or name undefined styles end there instead of hanging.
TEST(Stylesheet, BaseChainsWithLoopsEnd) {
    std::vector<StyleSpec> specs(5);
    specs[0] = {u"Normal", 1, 0x0FFF, 0, {}, PrlBytes(0x0836, {1})};  // italic
    specs[1] = {u"A", 1, 2, 0x0FFE, {}, PrlBytes(0x0835, {0x81})};    // A on B: inverts bold
    specs[2] = {u"B", 1, 1, 0x0FFE, {}, PrlBytes(0x083A, {1})};       // B on A: small caps
    specs[3] = {u"Self", 1, 3, 0x0FFE, {}, PrlBytes(0x0835, {1})};    // based on itself
    specs[4] = {u"Nowhere", 1,  900,
                0x0FFE,     {}, PrlBytes(0x2A3E, {1})};  // base beyond the stylesheet
    DocStreams doc;
    doc.setStylesheet(BuildStsh(specs));
    const Formatting f(doc.fib, doc.wordDocument, doc.table, "loop.doc");
    std::vector<CharRun> runs;
    for (std::uint16_t istd = 1; istd <= 4; ++istd) f.charRuns(0, 10, istd, runs);
    ASSERT_EQ(runs.size(), 4u);
    // Where a loop is cut is arbitrary; each style keeps its own properties.
    EXPECT_TRUE(runs[0].props.format.bold);
    EXPECT_TRUE(runs[1].props.format.smallCaps);
    EXPECT_TRUE(runs[2].props.format.bold);
    EXPECT_EQ(runs[3].props.format.underline, UnderlineSingle);
    EXPECT_FALSE(runs[3].props.format.italic);  // no Normal beneath a broken chain
}

}  // namespace
}  // namespace tagloom::doc
