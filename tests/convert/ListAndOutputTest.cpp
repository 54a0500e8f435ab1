// Whole runs: list tags and inline tags in the finished output.
#include <gtest/gtest.h>

#include "support/InlineFixtures.h"
#include "support/Recording.h"

namespace tagloom {
namespace {

using testing::ConvertToText;
using testing::DocumentWith;
using testing::InputWith;
using testing::kBold;
using testing::kBoldItalic;
using testing::kItalic;
using testing::MarkingRules;
using testing::Para;
using testing::RecordingReporter;
using testing::SetRow;

// Styles "L1".."L3" (rows 1-3) are list paragraphs of that list level, "B" (row 4) is body
// text, "E" (row 5) an empty one; all hang under the root unless the case gives rule levels.
struct ListCase {
    // Labels the case in the failure message, since one test runs every case.
    const char* name;
    // Each entry is both the paragraph's style and its text, except "E", whose text is empty; an
    // "L" entry's second character gives the list level.
    std::vector<std::string> styles;
    std::string expected;  // inside <body>…</body>
    // Runs after the default rows and list options are set, so it can override any of them; empty
    // for cases that use the defaults.
    std::function<void(RuleSet&)> adjust = {};
};

// In the expected strings a deeper level opens a new list inside the current one, not inside an
// item: levels 1 then 3 give two nested openings, "<ol><ol>", around the level-3 item.
TEST(ListMarkers, ListsBalanceAndNest) {
    const std::vector<ListCase> cases = {
        {"levels 1-2-2-1, then body text",
         {"L1", "L2", "L2", "L1", "B"},
         "<ol><li><p>L1</p></li><ol><li><p>L2</p></li><li><p>L2</p></li></ol>"
         "<li><p>L1</p></li></ol><p>B</p>"},
        {"three items, body text",
         {"L1", "L1", "L1", "B"},
         "<ol><li><p>L1</p></li><li><p>L1</p></li><li><p>L1</p></li></ol><p>B</p>"},
        {"two lists with body text between",
         {"L1", "B", "L1", "B"},
         "<ol><li><p>L1</p></li></ol><p>B</p><ol><li><p>L1</p></li></ol><p>B</p>"},
        {"levels 1 and 3",
         {"L1", "L3", "B"},
         "<ol><li><p>L1</p></li><ol><ol><li><p>L3</p></li></ol></ol></ol><p>B</p>"},
        {"a list at the end of the document is closed",
         {"B", "L1", "L2"},
         "<p>B</p><ol><li><p>L1</p></li><ol><li><p>L2</p></li></ol></ol>"},
        {"a list starting at level 2 closes both levels",
         {"L2", "L1", "B"},
         "<ol><ol><li><p>L2</p></li></ol><li><p>L1</p></li></ol><p>B</p>"},
        {"empty item tag: the list holds the elements",
         {"L1", "L2", "B"},
         "<ol><p>L1</p><ol><p>L2</p></ol></ol><p>B</p>",
         [](RuleSet& r) { r.txtListItem.clear(); }},
        {"tag text with attributes",
         {"L1", "B"},
         "<ol type=\"A\"><li><p>L1</p></li></ol><p>B</p>",
         [](RuleSet& r) { r.txtListTag = "ol type=\"A\""; }},
        {"items under a deeper parent: closed and reopened there",
         {"L1", "L2", "L2", "L1", "B"},
         "<ol><li><p>L1<ol><ol><li><q>L2</q></li><li><q>L2</q></li></ol></ol></p></li></ol>"
         "<ol><li><p>L1</p></li></ol><p>B</p>",
         [](RuleSet& r) { SetRow(r, 2, "L2", "q", 2); }},
        {"body text under the last item closes the list outside the item",
         {"L1", "B"},
         "<ol><li><p>L1<q>B</q></p></li></ol>",
         [](RuleSet& r) { SetRow(r, 4, "B", "q", 2); }},
        {"emptied paragraph after a list keeps the end",
         {"L1", "E", "B"},
         "<ol><li><p>L1</p></li></ol><p>B</p>",
         [](RuleSet& r) { r.mnuIgnoreEmptyP = -1; }},
    };
    // Each case builds a fresh input and rule set, so no adjustment leaks into the next case.
    for (const ListCase& c : cases) {
        std::vector<Para> paragraphs;
        for (const std::string& style : c.styles) {
            ListInfo list{};
            // The level is the digit's value: "L3" gives '3' - '0' = 3. Body and empty styles keep
            // a value-initialized ListInfo.
            if (style[0] == 'L') list = {ListKind::Bullets, style[1] - '0'};
            // "E" gets empty text so that the case with mnuIgnoreEmptyP = -1 can drop it.
            paragraphs.push_back({style, style == "E" ? "" : style, list});
        }
        ConversionInput input = InputWith(paragraphs);
        RuleSet& rules = input.rules;
        int row = 0;
        // Rows 1 to 5 take the styles in this order, matching the layout described above the
        // struct; no level is passed here, while cases that need one pass it to SetRow themselves.
        for (const char* style : {"L1", "L2", "L3", "B", "E"}) SetRow(rules, ++row, style, "p");
        // Lists are switched on with a plain "ol" tag before the adjustment, so a case can replace
        // the tag text or clear the item tag.
        rules.chkLists = 1;
        rules.txtListTag = "ol";
        if (c.adjust) c.adjust(rules);
        RecordingReporter reporter;
        // The whole output is compared, so any extra text or line break outside the list and
        // paragraph elements fails the case.
        EXPECT_EQ(ConvertToText(input, reporter), "<body>" + c.expected + "</body>\r\n") << c.name;
    }
}

// A input holding these paragraphs, style "P" at row 1 with tag p, every marking option on.
ConversionInput markedInput(std::vector<ParagraphData> paragraphs) {
    // Builds the input used by every inline case; the paragraph count is read from the built
    // document rather than from the argument's size.
    ConversionInput input;
    input.document = DocumentWith(std::move(paragraphs));
    input.paragraphCount = input.document->paragraphCount();
    input.rules = MarkingRules();
    // Turns off layout, so the expected strings carry no line breaks between tags.
    input.rules.mnuWhitespace = 0;
    SetRow(input.rules, 1, "P", "p");
    return input;
}

// Each case holds one paragraph, whose offsets and lengths count code points of its text.
TEST(InlineOutput, TagsInTheFinishedText) {
    struct Case {
        const char* name;
        ParagraphData paragraph;
        std::string expected;  // the p element
        std::function<void(RuleSet&)> adjust = {};
    };
    // Overlap trace: bold covers 0-3 and italic covers 2-5, so italic opens inside bold for "cd",
    // both close at 4, and italic reopens alone for "ef". In the whole-paragraph case the run's
    // length 4 passes the 3-character text and still gives one bold element.
    const std::vector<Case> cases = {
        {"overlapping formats nest",
         {.text = "abcdef", .runs = {{0, 2, kBold}, {2, 2, kBoldItalic}, {4, 2, kItalic}}},
         "<p><b>ab<i>cd</i></b><i>ef</i></p>"},
        {"format tag with attributes",
         {.text = "abc", .runs = {{0, 1, kBold}}},
         "<p><span class='b'>a</span>bc</p>",
         [](RuleSet& r) { r.cmbSpecialBold = "span class='b'"; }},
        {"whole-paragraph bold, merging on",
         {.text = "abc", .runs = {{0, 4, kBold}}},
         "<p><b>abc</b></p>"},
        {"footnote with number attribute",
         {.text = "Text*", .footnotes = {{4, "A & B", 1}}},
         "<p>Text<note n=' 1'>A &amp; B</note></p>",
         [](RuleSet& r) {
             // With the number option on, the note carries attribute "n", and its value ' 1' has a
             // leading space; the '*' at offset 4 is replaced by the note.
             r.chkFussnoteNr = 1;
             r.cmbFussnoteNr = "n";
         }},
        {"link to a .doc with an apostrophe",
         {.text = "see it", .hyperlinks = {{4, 2, "it's.doc", "it"}}},
         "<p>see <a href='it&apos;s.html'>it</a></p>"},
        {"touching links",
         {.text = "abcd", .hyperlinks = {{0, 2, "1", "ab"}, {2, 2, "2", "cd"}}},
         "<p><a href='1'>ab</a><a href='2'>cd</a></p>"},
        {"formats stay on their words inside a link, a run crossing its edge is cut there",
         {.text = "a link",
          .runs = {{0, 4, kBold}, {4, 1, kItalic}},
          .hyperlinks = {{2, 4, "x", "link"}}},
         "<p><b>a </b><a href='x'><b>li</b><i>n</i>k</a></p>"},
        {"a footnote inside a link stays in place",
         {.text = "a li*nk", .footnotes = {{4, "N", 1}}, .hyperlinks = {{2, 5, "x", "li*nk"}}},
         "<p>a <a href='x'>li<note>N</note>nk</a></p>"},
        {"dynamic attribute: plain text; the element holds the links and the footnotes",
         {.text = "a <L>*\x0B"
                  "b\x02",
          .runs = {{0, 2, kBold}},
          .footnotes = {{5, "N", 1}, {8, "M\x0Bn", 2}},
          .hyperlinks = {{2, 3, "x", "<L>"}}},
         "<p title=\"a &lt;L&gt; b\"><a href='x'>&lt;L&gt;</a><note>N</note><note>M<br/>n</note>"
         "</p>",
         [](RuleSet& r) {
             // A slot with name "title" and value -1 turns the paragraph's plain text into the
             // attribute: here '*' goes, \x0B becomes a space and \x02 goes, while the element
             // keeps only the link and both notes, the second note's \x0B becoming <br/>.
             r.row(1).slot(1) = {"title", "", -1};
         }},
        {"dynamic attribute: a footnote inside a link stays inside it",
         {.text = "see li*nk\xE2\x80\x93x",
          .footnotes = {{6, "N", 1}},
          .hyperlinks = {{4, 7,
                          "http://h/a\xE2\x80\x93"
                          "b.doc",
                          "li*nk-x"}}},
         "<p title=\"see link-x\"><a href='http://h/a\xE2\x80\x93"
         "b.html'>li<note>N</note>nk-x</a></p>",
         [](RuleSet& r) {
             // The en dash comes out as '-' in the title and in the link content, while the
             // address keeps it and only its ".doc" ending becomes ".html".
             r.row(1).slot(1) = {"title", "", -1};
         }},
        {"dynamic attribute, links off: nothing beside the value",
         {.text = "a link", .hyperlinks = {{2, 4, "x", "link"}}},
         "<p title=\"a link\"></p>",
         [](RuleSet& r) {
             // Links off: the title still holds the link's text, and the element is left empty.
             r.row(1).slot(1) = {"title", "", -1};
             r.chkHyperlinks = 0;
         }},
        {"no empty format element: a bold mark after italic text, a bold reference mark with "
         "footnotes off",
         {.text = "ab\x02", .runs = {{0, 2, kItalic}, {2, 2, kBold}}, .footnotes = {{2, "N", 1}}},
         "<p><i>ab</i></p>",
         [](RuleSet& r) { r.chkFussnote = 0; }},
        {"a paragraph with only a bold mark is empty, and goes with empty paragraphs",
         {.text = "", .runs = {{0, 1, kBold}}},
         "",
         [](RuleSet& r) { r.mnuIgnoreEmptyP = -1; }},
        {"dynamic attribute, footnotes off: no note and no mark",
         {.text = "a*", .footnotes = {{1, "N", 1}}},
         "<p title=\"a\"></p>",
         [](RuleSet& r) {
             // Footnotes off: the '*' mark is dropped from the title and no note element is
             // written.
             r.row(1).slot(1) = {"title", "", -1};
             r.chkFussnote = 0;
         }},
    };
    for (const Case& c : cases) {
        ConversionInput input = markedInput({c.paragraph});
        // Applied after markedInput, so a case's changes win over MarkingRules and row 1's
        // defaults.
        if (c.adjust) c.adjust(input.rules);
        RecordingReporter reporter;
        EXPECT_EQ(ConvertToText(input, reporter), "<body>" + c.expected + "</body>\r\n") << c.name;
    }
}

}  // namespace
}  // namespace tagloom
