// Styles, effective character formats and lists.
#include <gtest/gtest.h>

#include <string>

#include "source/docx/DocxReader.h"
#include "support/DocxBuilder.h"

namespace tagloom::docx {
namespace {

using testing::DocxSpec;

// Heading1 is based on Normal, is bold, carries list numId 2 and is linked to Heading1Char. Sub
// adds italic on top of Heading1, and NotBold turns both bold and the list off. Loop1 and Loop2
// are based on each other. NoName has no w:name. Among the character styles, StrongEm is based on
// Strong and Heading1Char adds small caps.
const std::string kStyles = R"(
<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val="en-US"/></w:rPr></w:rPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>
  <w:link w:val="Heading1Char"/><w:pPr><w:numPr><w:numId w:val="2"/></w:numPr></w:pPr><w:rPr><w:b/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="Sub"><w:name w:val="My Sub"/><w:basedOn w:val="Heading1"/><w:rPr><w:i/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="NotBold"><w:name w:val="Not Bold"/><w:basedOn w:val="Heading1"/>
  <w:pPr><w:numPr><w:numId w:val="0"/></w:numPr></w:pPr><w:rPr><w:b w:val="0"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="ListPara"><w:name w:val="List Paragraph"/>
  <w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr></w:pPr></w:style>
<w:style w:type="paragraph" w:styleId="Loop1"><w:name w:val="Loop 1"/><w:basedOn w:val="Loop2"/></w:style>
<w:style w:type="paragraph" w:styleId="Loop2"><w:name w:val="Loop 2"/><w:basedOn w:val="Loop1"/><w:rPr><w:i/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="NoName"/>
<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default Paragraph Font"/></w:style>
<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/></w:rPr></w:style>
<w:style w:type="character" w:styleId="StrongEm"><w:name w:val="Strong Em"/><w:basedOn w:val="Strong"/>
  <w:rPr><w:i/><w:u w:val="double"/></w:rPr></w:style>
<w:style w:type="character" w:styleId="Heading1Char"><w:name w:val="Heading 1 Char"/><w:link w:val="Heading1"/>
  <w:rPr><w:smallCaps/></w:rPr></w:style>)";

// Abstract list 10 has a decimal level 0, a bullet level 1 and a picture bullet at level 2.
// Abstract list 20 ties its level 1 to Heading1 through w:pStyle. numId 3 reuses abstract list 10
// but overrides level 0 as a bullet.
const std::string kNumbering = R"(
<w:abstractNum w:abstractNumId="10"><w:multiLevelType w:val="hybridMultilevel"/>
  <w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl><w:lvl w:ilvl="1"><w:numFmt w:val="bullet"/></w:lvl>
  <w:lvl w:ilvl="2"><w:numFmt w:val="bullet"/><w:lvlPicBulletId w:val="0"/></w:lvl></w:abstractNum>
<w:abstractNum w:abstractNumId="20"><w:multiLevelType w:val="multilevel"/>
  <w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl>
  <w:lvl w:ilvl="1"><w:numFmt w:val="decimal"/><w:pStyle w:val="Heading1"/></w:lvl></w:abstractNum>
<w:num w:numId="1"><w:abstractNumId w:val="10"/></w:num>
<w:num w:numId="2"><w:abstractNumId w:val="20"/></w:num>
<w:num w:numId="3"><w:abstractNumId w:val="10"/>
  <w:lvlOverride w:ilvl="0"><w:lvl w:ilvl="0"><w:numFmt w:val="bullet"/></w:lvl></w:lvlOverride></w:num>)";

// Flags are written in a fixed order, with the underline as "u" and its integer. Bold with
// underline 3 gives "bold u3", and no flag at all gives "plain".
std::string describe(const CharFormat& f) {
    std::string out;
    if (f.bold) out += " bold";
    if (f.italic) out += " italic";
    if (f.smallCaps) out += " smallcaps";
    if (f.underline) out += " u" + std::to_string(f.underline);
    return out.empty() ? "plain" : out.substr(1);
}

// Always writes a w:pPr and a single run with a w:rPr, even when empty; w:pStyle is written only
// for a non-empty style.
std::string paragraph(const std::string& style, const std::string& pPr, const std::string& rPr,
                      const std::string& text = "x") {
    std::string out = "<w:p><w:pPr>";
    if (!style.empty()) out += "<w:pStyle w:val=\"" + style + "\"/>";
    out += pPr + "</w:pPr><w:r><w:rPr>" + rPr + "</w:rPr><w:t>" + text + "</w:t></w:r></w:p>";
    return out;
}

// Bold and italic from styles toggle. Heading1's bold plus Strong's bold cancel to plain, while
// direct <w:b/> or <w:b w:val="false"/> sets the value outright. The underline values map single
// 1, words 2, double 3, dotted 4, thick 6 and wave 99, and a bare <w:u/> is 1. An rStyle naming a
// paragraph style uses its linked character style, and the Loop1/Loop2 cycle is cut to give
// italic.
TEST(DocxFormatting, EffectiveFormatThroughTheStyleHierarchy) {
    const struct {
        const char* style;
        const char* rPr;
        const char* expected;
    } cases[] = {
        {"", "", "plain"},
        {"Heading1", "", "bold"},
        {"Sub", "", "bold italic"},                             // basedOn chain
        {"NotBold", "", "plain"},                               // a derived style turns bold off
        {"Loop1", "", "italic"},                                // a basedOn cycle is cut
        {"Heading1", "<w:rStyle w:val=\"Strong\"/>", "plain"},  // toggle: bold twice is not bold
        {"", "<w:rStyle w:val=\"Strong\"/>", "bold"},
        {"Heading1", "<w:b/>", "bold"},  // direct formatting is absolute
        {"Heading1", "<w:rStyle w:val=\"Strong\"/><w:b/>", "bold"},
        {"Heading1", "<w:b w:val=\"false\"/>", "plain"},
        {"Sub", "<w:i w:val=\"off\"/><w:b w:val=\"on\"/>", "bold"},
        {"", "<w:rStyle w:val=\"StrongEm\"/>", "bold italic u3"},
        {"", "<w:rStyle w:val=\"StrongEm\"/><w:u w:val=\"none\"/>", "bold italic"},
        {"", "<w:rStyle w:val=\"Heading1\"/>", "smallcaps"},  // a paragraph style's linked one
        {"", "<w:rStyle w:val=\"Missing\"/>", "plain"},
        {"", "<w:smallCaps/><w:caps/>", "smallcaps"},
        {"", "<w:u w:val=\"single\"/>", "u1"},
        {"", "<w:u w:val=\"words\"/>", "u2"},
        {"", "<w:u w:val=\"double\"/>", "u3"},
        {"", "<w:u w:val=\"dotted\"/>", "u4"},
        {"", "<w:u w:val=\"thick\"/>", "u6"},
        {"", "<w:u w:val=\"wave\"/>", "u99"},
        {"", "<w:u/>", "u1"},
    };
    DocxSpec spec;
    spec.styles = kStyles;
    // One paragraph per case, so case i is read back as paragraph i+1.
    for (const auto& c : cases) spec.body += paragraph(c.style, "", c.rPr);
    const auto document = ReadDocxDocument(testing::MakeDocx(spec), "t.docx");
    ASSERT_EQ(document->paragraphCount(), static_cast<std::int64_t>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto runs = document->formatRuns(static_cast<std::int64_t>(i + 1));
        ASSERT_FALSE(runs.empty());
        // Only the first run, the "x", is checked.
        EXPECT_EQ(describe(runs[0].format), cases[i].expected)
            << "style " << cases[i].style << ", " << cases[i].rPr;
    }
}

// The defaults give italic and dotted underline (u4). The mark's w:rPr adds bold on the mark only,
// the second run at 1. In paragraph 2, Em's italic toggles against the default italic, leaving
// only u4.
TEST(DocxFormatting, DocumentDefaultsAndTheParagraphMark) {
    DocxSpec spec;
    spec.styles =
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:i/><w:u w:val="dotted"/></w:rPr></w:rPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="character" w:styleId="Em"><w:name w:val="Emphasis"/><w:rPr><w:i/></w:rPr></w:style>)";
    spec.body =
        paragraph("", "<w:rPr><w:b/></w:rPr>", "") + paragraph("", "", "<w:rStyle w:val=\"Em\"/>");
    const auto document = ReadDocxDocument(testing::MakeDocx(spec), "t.docx");
    auto runs = document->formatRuns(1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(describe(runs[0].format), "italic u4");
    EXPECT_EQ(runs[1].start, 1);  // the paragraph mark, formatted by w:pPr/w:rPr
    EXPECT_EQ(describe(runs[1].format), "bold italic u4");
    runs = document->formatRuns(2);
    EXPECT_EQ(describe(runs[0].format), "u4");
}

TEST(DocxFormatting, StyleNames) {
    DocxSpec spec;
    spec.styles = kStyles;
    // Style ids are resolved to the names shown: "heading 1" is dumped as "Heading 1". NoName
    // shows its id. A missing style, or the character style Strong used as a paragraph style,
    // falls back to "Normal".
    spec.body = paragraph("Heading1", "", "") + paragraph("Sub", "", "") +
                paragraph("NoName", "", "") + paragraph("Missing", "", "") +
                paragraph("Strong", "", "") + paragraph("ListPara", "", "");
    const auto document = ReadDocxDocument(testing::MakeDocx(spec), "t.docx");
    const char* expected[] = {"Heading 1", "My Sub", "NoName",
                              "Normal",    "Normal", "List Paragraph"};
    for (std::int64_t i = 1; i <= 6; ++i)
        EXPECT_EQ(document->paragraphStyle(i), expected[i - 1]) << i;

    // The default paragraph style keeps its own name; without a styles part it is "Normal".
    spec.styles =
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Standard\"><w:name "
        "w:val=\"Standard\"/></w:style>";
    spec.body = paragraph("", "", "");
    EXPECT_EQ(ReadDocxDocument(testing::MakeDocx(spec), "t.docx")->paragraphStyle(1), "Standard");
    // With no styles given, the default paragraph name is "Normal".
    spec.styles.clear();
    EXPECT_EQ(ReadDocxDocument(testing::MakeDocx(spec), "t.docx")->paragraphStyle(1), "Normal");
}

// An empty string leaves its element out, so a case can give numId without ilvl or neither.
std::string numPr(const char* numId, const char* ilvl) {
    std::string out = "<w:numPr>";
    if (*ilvl) out += std::string("<w:ilvl w:val=\"") + ilvl + "\"/>";
    if (*numId) out += std::string("<w:numId w:val=\"") + numId + "\"/>";
    return out + "</w:numPr>";
}

// kind is compared as an integer: a decimal level gives 3, a bullet or picture bullet 2, and no
// list 0. level is ilvl + 1, so ilvl 12 is held at 9. Heading1's level 2 comes from the level of
// list 20 that names Heading1, not from any ilvl.
TEST(DocxFormatting, Lists) {
    const struct {
        const char* style;
        const char* numId;
        const char* ilvl;
        int type, level;
    } cases[] = {
        {"", "", "", 0, 0},
        {"", "1", "0", 3, 1},
        {"", "1", "1", 2, 2},   // a bullet level
        {"", "1", "2", 2, 3},   // a picture bullet
        {"", "1", "", 3, 1},    // ilvl defaults to 0
        {"", "1", "12", 3, 9},  // out of range: the deepest level
        {"", "3", "0", 2, 1},   // a level override
        {"", "7", "0", 0, 0},   // no such list
        {"", "0", "0", 0, 0},
        {"Heading1", "", "", 3, 2},   // through the style, level from w:lvl/w:pStyle
        {"Heading1", "0", "", 0, 0},  // numId 0 takes the paragraph out of the style's list
        {"Sub", "", "", 3, 2},        // inherited through basedOn; the level belongs to Heading1
        {"NotBold", "", "", 0, 0},    // the derived style removes the list
        {"ListPara", "", "", 2, 2},
        {"ListPara", "", "0", 3, 1},
    };
    DocxSpec spec;
    spec.styles = kStyles;
    spec.numbering = kNumbering;
    for (const auto& c : cases)
        spec.body += paragraph(c.style, *c.numId || *c.ilvl ? numPr(c.numId, c.ilvl) : "", "");
    const auto document = ReadDocxDocument(testing::MakeDocx(spec), "t.docx");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ListInfo list = document->listInfo(static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(static_cast<int>(list.kind), cases[i].type)
            << i << " style " << cases[i].style << " numId " << cases[i].numId;
        EXPECT_EQ(list.level, cases[i].level)
            << i << " style " << cases[i].style << " numId " << cases[i].numId;
    }

    // The same numId 1 that gave a list above gives none once no numbering is supplied.
    spec.numbering.clear();  // numbering without a numbering part: no list
    spec.body = paragraph("", numPr("1", "0"), "");
    EXPECT_EQ(ReadDocxDocument(testing::MakeDocx(spec), "t.docx")->listInfo(1).kind,
              ListKind::None);
}

}  // namespace
}  // namespace tagloom::docx
