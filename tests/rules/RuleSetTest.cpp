/*
 * Checks style lookup in a RuleSet, the summary text built for a row, and the defaults a new set
 * starts with.
 */
#include <gtest/gtest.h>

#include "rules/RuleSet.h"

namespace tagloom {
namespace {

TEST(RuleSet, LookupsAreExactAndFirstRowWins) {
    RuleSet rules;
    rules.row(2).styleName = "Heading 1";
    rules.row(2).tagText = "h1";
    rules.row(5).styleName = "Heading 1";
    rules.row(5).tagText = "h1b";
    rules.row(12).styleName = "Body";
    rules.row(12).tagText = "p class";
    for (int r : {1, 3, 4}) rules.row(r).styleName = "x";

    struct Case {
        const char* style;
        int row;
        const char* tag;
    };
    // Lookup is exact and case-sensitive, and the first matching row wins, so "Heading 1" finds
    // row 2, not row 5. An empty name finds row 6, the first row still unnamed, and a miss gives
    // row 0 and the tag "unknown".
    for (const Case& c : {Case{"Heading 1", 2, "h1"}, Case{"heading 1", 0, "unknown"},
                          Case{"Heading 1 ", 0, "unknown"}, Case{"Body", 12, "p class"},
                          Case{"", 6, ""}, Case{"Nothing", 0, "unknown"}}) {
        EXPECT_EQ(rules.FindRuleRow(c.style), c.row) << c.style;
        EXPECT_EQ(rules.FindTagForStyle(c.style), c.tag) << c.style;
    }
}

TEST(RuleSet, SummaryText) {
    StyleRule row;
    EXPECT_EQ(SummaryText(row), "");
    row.slot(1) = {"class", "intro", 0};
    row.slot(3) = {"", "ignored", 0};
    row.slot(4) = {"title", "stale", -1};
    row.childElement = "span";
    row.ignoreText = 1;
    // Each slot with a name adds name='value' and a blank, including a dynamic one, while a
    // nameless slot is skipped. Then come " In Child: " with the child element and " ignore text
    // ".
    EXPECT_EQ(SummaryText(row), "class='intro' title='stale'  In Child: span ignore text ");
}

TEST(RuleSet, Defaults) {
    RuleSet rules;
    EXPECT_EQ(rules.txtRootElement, "body");
    EXPECT_EQ(rules.txtListTag, "ol type=\"A\"");
    EXPECT_EQ(rules.mnuWhitespace, -1);
    EXPECT_EQ(rules.chkAutoIncrement, 1);
    for (int r = 1; r <= 16; ++r) EXPECT_EQ(rules.row(r).levelNumber(), 1);
    EXPECT_EQ(EndName("ol type=\"A\""), "ol");
    // EndName keeps the text before the first blank, so a leading blank gives an empty name.
    EXPECT_EQ(EndName(" x"), "");
}

}  // namespace
}  // namespace tagloom
