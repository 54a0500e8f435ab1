/*
 * Checks PostProcess on hand-written working text, in which brace-written tokens are turned into
 * real markers before the call. The helper that runs it also sums the progress it reports and
 * expects four steps on every call. The first test keeps the default rules to check the line
 * layout; the others turn layout off with mnuWhitespace = 0 and check how markers, list comments,
 * child elements and embedded objects become tags, and how anchors are inserted before matching
 * start tags.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "convert/Markers.h"
#include "convert/PostProcess.h"

namespace tagloom {
namespace {

// Marker tokens written briefly: "{b-start}" for the bold start marker, and so on.
std::string withMarkers(std::string text) {
    // Every brace becomes a delimiter, including one written without a closing token, as in the
    // "{y" case.
    std::replace(text.begin(), text.end(), '{', markers::kOpen);
    std::replace(text.begin(), text.end(), '}', markers::kClose);
    return text;
}

std::string processed(std::string working, const RuleSet& rules) {
    working = withMarkers(std::move(working));
    int steps = 0;
    // The callback adds up each progress increment it gets; a call may report more than one step
    // at a time.
    PostProcess(working, rules, [&steps](int n) { steps += n; });
    EXPECT_EQ(steps, 4);
    return working;
}

// Keeps the default rules so the layout runs; the trace shows each start tag preceded by two line
// breaks and followed by one, and the document ending in a line break.
TEST(PostProcess, LayoutPutsMarkupOnLines) {
    RuleSet rules;
    EXPECT_EQ(processed("<body><p>Hello</p></body>", rules),
              "\r\n\r\n<body>\r\n\r\n\r\n<p>\r\nHello\r\n</p></body>\r\n");
    EXPECT_EQ(processed("<body><p></p></body>", rules),
              "\r\n\r\n<body>\r\n\r\n\r\n<p></p></body>\r\n");
    // Tags made of markers come after the layout and get no line breaks.
    EXPECT_EQ(processed("<p>a{br}b</p>", rules), "\r\n\r\n<p>\r\na<br/>b\r\n</p>\r\n");
    // A line end in the text stays before the end tag's own; an empty element stays whole.
    EXPECT_EQ(processed("<p>x\r\n</p>", rules), "\r\n\r\n<p>\r\nx\r\n\r\n</p>\r\n");
    // An element with no content, like "<b/>" here or "<p></p>" above, gets no line break inside
    // it.
    EXPECT_EQ(processed("<a><b/></a>", rules), "\r\n\r\n<a>\r\n\r\n\r\n<b/></a>\r\n");
}

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Each case starts from default rules with layout off and applies its own settings, so any option
// it does not set stays at its default.
TEST(PostProcess, MarkersBecomeTags) {
    struct Case {
        const char* name;
        std::string working;
        std::function<void(RuleSet&)> set;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"line break without layout", "<p>a{br}b</p>", [](RuleSet&) {}, "<p>a<br/>b</p>"},
        {"formats with attributes in the tag", "{b-start}x{b-end}{i-start}y{i-end}",
         [](RuleSet& r) {
             // Formats on, with the bold tag text holding an attribute; only the name "span" is
             // used in the end tag.
             r.chkSpecial = 1;
             r.cmbSpecialBold = "span class='b'";
         },
         "<span class='b'>x</span><i>y</i>"},
        {"formats off: no tags, and the markers go", "{b-start}x{b-end}", [](RuleSet&) {}, "x"},
        {"an opening delimiter without its token: what follows goes too", "{b-start}x{y",
         [](RuleSet& r) { r.chkSpecial = 1; }, "<b>x"},
        {"a tag text with an exclamation mark", "{b-start}x{b-end}",
         [](RuleSet& r) {
             r.chkSpecial = 1;
             r.cmbSpecialBold = "b title='hi!'";
         },
         "<b title='hi!'>x</b>"},
        {"merge on", "{b-start}{b-start}x{b-end}", [](RuleSet& r) { r.chkSpecial = 1; },
         "<b>x</b>"},
        {"merge off", "{b-start}{b-start}x",
         [](RuleSet& r) {
             // Merging off keeps both equal start markers as two tags.
             r.chkSpecial = 1;
             r.chkMergeTags = 0;
         },
         "<b><b>x"},
        {"nine equal markers halve three times to two", repeated("{i-start}", 9),
         [](RuleSet& r) { r.chkSpecial = 1; }, "<i><i>"},
        {"footnote with number attribute", "a{fn-start} n=' 1'{fn-spitz}note{fn-end}",
         [](RuleSet& r) { r.chkFussnote = 1; }, "a<note n=' 1'>note</note>"},
        {"hyperlink", "{hl-start} href='r.html'{hl-spitz}R{hl-end}",
         [](RuleSet& r) { r.chkHyperlinks = 1; }, "<a href='r.html'>R</a>"},
        {"address tokens back as the characters, in one pass",
         "{hl-start} href='a{apos}b{tab}c{ndash}d{mdash}'{hl-spitz}R{hl-end}",
         [](RuleSet& r) { r.chkHyperlinks = 1; },
         "<a href='a&apos;b&#9;c\xE2\x80\x93"
         "d\xE2\x80\x94'>R</a>"},
        {"address tokens back as the characters, replaced in turn",
         "{hl-start} href='a{apos}b{tab}c{ndash}d{mdash}'{hl-spitz}R{hl-end}",
         [](RuleSet& r) {
             // A link tag text with its own attribute gets the address attribute after it, as
             // "title='!' href=…" in the expected text.
             r.chkHyperlinks = 1;
             r.cmbHyperlinks = "a title='!'";
         },
         "<a title='!' href='a&apos;b&#9;c\xE2\x80\x93"
         "d\xE2\x80\x94'>R</a>"},
        {"lists with items",
         "<!--LIST-65454-start--><!--li-65454-start--><p>x</"
         "p><!--li-65454-end--><!--LIST-65454-end-->",
         [](RuleSet& r) { r.chkLists = 1; }, "<ol type=\"A\"><li><p>x</p></li></ol>"},
        {"lists without item tag",
         "<!--LIST-65454-start--><!--li-65454-start--><p>x</"
         "p><!--li-65454-end--><!--LIST-65454-end-->",
         [](RuleSet& r) {
             // With the item tag cleared, the item markers disappear and the paragraph sits
             // straight inside the list.
             r.chkLists = 1;
             r.txtListItem.clear();
         },
         "<ol type=\"A\"><p>x</p></ol>"},
        {"child element of row 12 with attributes",
         "<p>{tagchild- 12-start}t{tagchild- 12-end}</p>",
         [](RuleSet& r) { r.row(12).childElement = "ol type=\"A\""; },
         "<p><ol type=\"A\">t</ol></p>"},
        {"embedded object",
         "<p>a\x01"
         "b</p>",
         [](RuleSet&) {}, "<p>a<!-- unknown object -->b</p>"},
    };
    for (const Case& c : cases) {
        RuleSet rules;
        rules.mnuWhitespace = 0;
        c.set(rules);
        EXPECT_EQ(processed(c.working, rules), c.expected) << c.name;
    }
}

// With default tag settings the expected text shows anchors before "<h1>", "<h10>" and the "<h1
// class=…>" start tag, but not before "<H1>": a case-sensitive prefix match, numbered in text
// order.
TEST(PostProcess, InsertBefore) {
    struct Case {
        const char* name;
        std::function<void(RuleSet&)> set;
        std::string expected;
    };
    const std::string working =
        "<body><h1>A</h1><h10>B</h10><H1>C</H1><h1 class=\"x\">D</h1></body>";
    const std::vector<Case> cases = {
        {"defaults number in text order", [](RuleSet&) {},
         "<body><a name='anchor1' id='anchor1'></a><h1>A</h1><a name='anchor2' id='anchor2'></a>"
         "<h10>B</h10><H1>C</H1><a name='anchor3' id='anchor3'></a><h1 class=\"x\">D</h1></body>"},
        {"counter off gives empty values", [](RuleSet& r) { r.chkAutoIncrement = 0; },
         "<body><a name='' id=''></a><h1>A</h1><a name='' id=''></a><h10>B</h10><H1>C</H1>"
         "<a name='' id=''></a><h1 class=\"x\">D</h1></body>"},
        {"only the second attribute",
         [](RuleSet& r) {
             // With the first attribute name cleared only the id attribute is written, and tag B's
             // own attribute text stays in the start tag.
             r.txtAt1.clear();
             r.txtTagB = "span x";
         },
         "<body><span x id='anchor1'></span><h1>A</h1><span x id='anchor2'></span><h10>B</h10>"
         "<H1>C</H1><span x id='anchor3'></span><h1 class=\"x\">D</h1></body>"},
    };
    for (const Case& c : cases) {
        RuleSet rules;
        rules.mnuWhitespace = 0;
        // Inserting is on for every case; each case's settings then change only the counter or the
        // tag and attribute texts.
        rules.chkInsertBefore = 1;
        c.set(rules);
        EXPECT_EQ(processed(working, rules), c.expected) << c.name;
    }
}

// An empty tag A with both attribute names cleared inserts a bare "<a></a>" before the comment and
// before the end tag, but not before the root's start tag.
TEST(PostProcess, EmptyTagAMatchesEveryMarkupButTheRoot) {
    RuleSet rules;
    rules.mnuWhitespace = 0;
    rules.chkInsertBefore = 1;
    rules.txtTagA.clear();
    rules.txtAt1.clear();
    rules.txtAt2.clear();
    EXPECT_EQ(processed("<b>x<!--c--></b>", rules), "<b>x<a></a><!--c--><a></a></b>");
}

}  // namespace
}  // namespace tagloom
