/*
 * Checks the HTML preset. The tests cover which tag each style name gets and whether it also takes
 * a class attribute, and how ApplyHtmlRules rewrites a whole RuleSet while leaving some settings
 * alone. They also check the rule built for a single style and the default output path.
 */
#include <gtest/gtest.h>

#include "rules/HtmlRules.h"
#include "rules/RuleFile.h"

namespace tagloom {
namespace {

TEST(HtmlRules, TagsAndClassesFromStyleNames) {
    struct Case {
        const char* style;
        const char* tag;
        bool takesClass;
    };
    // Names match exactly. "Standard", "Normal", "Heading 1" to "Heading 6" and "Überschrift 3"
    // get their own tag and no class. Any other name, including a lowercase or trailing-blank
    // variant, falls back to p with a class, and an empty style gets neither.
    const Case cases[] = {
        {"", "", false},
        {"Standard", "p", false},
        {"Normal", "p", false},
        {"Heading 1", "h1", false},
        {"Überschrift 3", "h3", false},
        {"Heading 6", "h6", false},
        {"Heading 7", "p", true},
        {"heading 1", "p", true},
        {"Quote", "p", true},
        {"Heading 1 ", "p", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlTagForStyle(c.style), c.tag) << c.style;
        EXPECT_EQ(HtmlStyleTakesClass(c.style), c.takesClass) << c.style;
    }
}

TEST(HtmlRules, ApplySetsRowsAndOptionsAndNothingElse) {
    RuleSet rules;
    rules.row(1).styleName = "Standard";
    rules.row(2).styleName = "Heading 1";
    rules.row(2).slot(1) = {"id", "top", 0};  // kept: a named style's slot 1 is left alone
    rules.row(3).styleName = "Quote";
    rules.row(3).level = "2";
    rules.row(3).slot(1) = {"old", "x", -1};  // a dynamic slot stays dynamic
    rules.row(3).slot(2) = {"lang", "en", 0};
    rules.row(3).summaryText = "old summary";
    rules.row(4).tagText = "stale";  // empty style: empty tag
    rules.cmbFussnoteTag = "fn";
    rules.chkFussnote = 1;
    rules.mnuWhitespace = 0;
    rules.chkAutoIncrement = 0;
    rules.txtTemplate = "mine.txt";

    // Running the pass twice and comparing the formatted files shows it is idempotent for every
    // stored setting.
    ApplyHtmlRules(rules);
    const std::string once = FormatRuleFile(rules);
    ApplyHtmlRules(rules);
    EXPECT_EQ(FormatRuleFile(rules), once) << "a second run changed something";

    EXPECT_EQ(rules.row(1).tagText, "p");
    EXPECT_EQ(rules.row(2).tagText, "h1");
    EXPECT_EQ(rules.row(2).slot(1).name, "id");
    // Row 3's slot 1 is overwritten with the class name and the style as value, but its dynamic
    // flag of -1 survives; level and summary are untouched.
    EXPECT_EQ(rules.row(3).tagText, "p");
    EXPECT_EQ(rules.row(3).slot(1).name, "class");
    EXPECT_EQ(rules.row(3).slot(1).value, "Quote");
    EXPECT_EQ(rules.row(3).slot(1).dynamic, -1);
    EXPECT_EQ(rules.row(3).slot(2).name, "lang");
    EXPECT_EQ(rules.row(3).level, "2");
    EXPECT_EQ(rules.row(3).summaryText, "old summary");
    EXPECT_EQ(rules.row(4).tagText, "");

    // The inline-format, umlaut, hyperlink and list options are switched on with fixed tags, small
    // caps is cleared and footnotes and insert-before are switched off. The footnote tag, the
    // whitespace menu and the counter keep the values they were given.
    EXPECT_EQ(rules.chkSpecial, 1);
    EXPECT_EQ(rules.cmbSpecialItalics, "em");
    EXPECT_EQ(rules.cmbSpecialBold, "strong");
    EXPECT_EQ(rules.cmbSpezialUnderline, "u");
    EXPECT_EQ(rules.cmbSpecialSmallCaps, "");
    EXPECT_EQ(rules.chkUml, 1);
    EXPECT_EQ(rules.chkFussnote, 0);
    EXPECT_EQ(rules.cmbFussnoteTag, "fn");
    EXPECT_EQ(rules.chkHyperlinks, 1);
    EXPECT_EQ(rules.chkLists, 1);
    EXPECT_EQ(rules.txtListTag, "ul");
    EXPECT_EQ(rules.txtListItem, "li");
    EXPECT_EQ(rules.chkInsertBefore, 0);
    EXPECT_EQ(rules.mnuWhitespace, 0);
    EXPECT_EQ(rules.chkAutoIncrement, 0);
    EXPECT_EQ(rules.txtTemplate, "mine.txt");  // the caller sets the template
}

TEST(HtmlRules, RuleForAStyleNoRowHolds) {
    const StyleRule quote = HtmlRuleForStyle("Block Quote");
    EXPECT_EQ(quote.tagText, "p");
    EXPECT_EQ(quote.levelNumber(), 1);
    EXPECT_EQ(quote.slot(1).name, "class");
    EXPECT_EQ(quote.slot(1).value, "Block Quote");
    EXPECT_EQ(HtmlRuleForStyle("Heading 2").tagText, "h2");
    EXPECT_EQ(HtmlRuleForStyle("Heading 2").slot(1).name, "");
}

TEST(HtmlRules, Target) {
    // With no explicit target the source path gains ".html"; a given target wins, and with neither
    // the result is empty.
    EXPECT_EQ(HtmlTarget("", "/d/report.doc"), "/d/report.doc.html");
    EXPECT_EQ(HtmlTarget("/out/x.html", "/d/report.doc"), "/out/x.html");
    EXPECT_EQ(HtmlTarget("", ""), "");
}

}  // namespace
}  // namespace tagloom
