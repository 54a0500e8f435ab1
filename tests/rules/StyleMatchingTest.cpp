/*
 * Checks how MatchRulesToStyles reorders a RuleSet so the document's styles come first, in
 * document order. Each style takes the row that names it, or a free row with a tag from the
 * proposal callback, and rules for absent styles follow. Rule sets are written and read back as
 * "style:tag" strings, and each case also checks the five counts the call returns. Further tests
 * check that a moved row carries all its fields while the rule-set options stay, and how
 * StyleMatchText words the counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/StyleMatching.h"

namespace tagloom {
namespace {

// Proposal callback: "Heading 1" yields "new-Heading 1", so proposed rows stand apart from kept
// ones in the expectations.
std::string propose(std::string_view style) {
    return "new-" + std::string(style);
}

// Rows written as "style:tag"; the rest of the rows empty.
RuleSet rulesOf(const std::vector<std::string>& rows) {
    RuleSet rules;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Text before the first colon is the style name and the rest is the tag, so ":orphan"
        // gives an empty style name and the tag "orphan". Entry i of the list fills row i of the
        // set.
        const std::size_t colon = rows[i].find(':');
        rules.rows[i].styleName = rows[i].substr(0, colon);
        rules.rows[i].tagText = rows[i].substr(colon + 1);
    }
    return rules;
}

std::vector<std::string> rowsOf(const RuleSet& rules) {
    std::vector<std::string> rows;
    // Rows with neither name nor tag are skipped, so expectations list only the filled rows in
    // their order and say nothing about where blank rows sit.
    for (const StyleRule& row : rules.rows) {
        if (row.styleName.empty() && row.tagText.empty()) continue;
        rows.push_back(row.styleName + ":" + row.tagText);
    }
    return rows;
}

// For example, numbered("S", 3, "t") gives S1:t, S2:t and S3:t. An empty tag gives bare names,
// which serve as a document's style list.
std::vector<std::string> numbered(const std::string& prefix, int count, const std::string& tag) {
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(prefix + std::to_string(i) + (tag.empty() ? "" : ":" + tag));
    return rows;
}

// counts is checked field by field in the order styles, matched, proposed, kept, unplaced, which
// the brace lists below follow.
struct Case {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> styles;
    std::vector<std::string> after;
    StyleMatch counts;
};

TEST(StyleMatchingTest, RowsFollowTheirStyleNames) {
    std::vector<std::string> sixteenRules = numbered("S", 16, "t");
    std::vector<std::string> fourteenRules = numbered("S", 14, "t");
    std::vector<std::string> manyStyles = numbered("D", 20, "");
    std::vector<std::string> manyAfter;
    for (int i = 1; i <= 16; ++i)
        manyAfter.push_back("D" + std::to_string(i) + ":new-D" + std::to_string(i));

    // Worked case "full rows": 16 rules and styles Standard, S3, X1, X2 and X3 give 5 styles and 1
    // match (S3). No row is free, so 0 are proposed, the other 15 rules are kept after S3, and 4
    // styles stay unplaced. With 14 rules, two rows are free: X1 and X2 get proposals and X3 is
    // unplaced. The last case shows that at most 16 rows are filled.
    const Case cases[] = {
        {"fresh rows take the proposals",
         {},
         {"Standard", "Heading 1"},
         {"Standard:new-Standard", "Heading 1:new-Heading 1"},
         {2, 0, 2, 0, 0}},
        {"a loaded rule set in another order than the document",
         {"Heading 1:h1", "Standard:p", "Quote:blockquote"},
         {"Standard", "Quote", "Heading 1"},
         {"Standard:p", "Quote:blockquote", "Heading 1:h1"},
         {3, 3, 0, 0, 0}},
        {"rules for absent styles come after the document's styles",
         {"Caption:cap", "Standard:p", "Footer:foot"},
         {"Standard", "Heading 1"},
         {"Standard:p", "Heading 1:new-Heading 1", "Caption:cap", "Footer:foot"},
         {2, 1, 1, 2, 0}},
        {"names compare exactly: case and blanks count",
         {"heading 1:lower", "Heading 1 :blank"},
         {"Heading 1"},
         {"Heading 1:new-Heading 1", "heading 1:lower", "Heading 1 :blank"},
         {1, 0, 1, 2, 0}},
        {"the first of two rows naming a style wins, the second is kept",
         {"Standard:first", "Standard:second"},
         {"Standard"},
         {"Standard:first", "Standard:second"},
         {1, 1, 0, 1, 0}},
        {"rows without a style name are dropped",
         {":orphan", "Standard:p"},
         {"Standard"},
         {"Standard:p"},
         {1, 1, 0, 0, 0}},
        {"a style listed twice gets one row",
         {},
         {"Standard", "A", "Standard"},
         {"Standard:new-Standard", "A:new-A"},
         {2, 0, 2, 0, 0}},
        {"full rows: proposals give way to the user's rules",
         sixteenRules,
         {"Standard", "S3", "X1", "X2", "X3"},
         {"S3:t", "S1:t", "S2:t", "S4:t", "S5:t", "S6:t", "S7:t", "S8:t", "S9:t", "S10:t", "S11:t",
          "S12:t", "S13:t", "S14:t", "S15:t", "S16:t"},
         {5, 1, 0, 15, 4}},
        {"two free rows go to the first styles without a rule",
         fourteenRules,
         {"X1", "S2", "X2", "X3"},
         {"X1:new-X1", "S2:t", "X2:new-X2", "S1:t", "S3:t", "S4:t", "S5:t", "S6:t", "S7:t", "S8:t",
          "S9:t", "S10:t", "S11:t", "S12:t", "S13:t", "S14:t"},
         {4, 1, 2, 13, 1}},
        {"more styles than rows", {}, manyStyles, manyAfter, {20, 0, 16, 0, 4}},
    };
    for (const Case& c : cases) {
        RuleSet rules = rulesOf(c.before);
        const StyleMatch match = MatchRulesToStyles(rules, c.styles, propose);
        EXPECT_EQ(rowsOf(rules), c.after) << c.what;
        EXPECT_EQ(match.styles, c.counts.styles) << c.what;
        EXPECT_EQ(match.matched, c.counts.matched) << c.what;
        EXPECT_EQ(match.proposed, c.counts.proposed) << c.what;
        EXPECT_EQ(match.kept, c.counts.kept) << c.what;
        EXPECT_EQ(match.unplaced, c.counts.unplaced) << c.what;
    }
}

TEST(StyleMatchingTest, TheWholeRowTravelsAndTheOptionsStay) {
    RuleSet rules;
    StyleRule& quote = rules.row(5);
    quote = {"Quote", "blockquote", "3", {}, "span", 1, "stale summary"};
    quote.slot(2) = {"title", "", -1};
    quote.slot(4) = {"class", "q", 0};
    rules.row(1) = {"Standard", "p", "1", {}, "", 0, ""};
    rules.txtRootElement = "article";
    rules.chkFussnote = 1;
    rules.txtRuleset = "/rules/book.rul";

    // Quote is listed first, so Quote's row must move from row 5 to row 1 and push Standard's row
    // to row 2.
    MatchRulesToStyles(rules, {"Quote", "Standard"}, propose);
    const StyleRule& first = rules.row(1);
    EXPECT_EQ(first.styleName, "Quote");
    EXPECT_EQ(first.level, "3");
    EXPECT_EQ(first.childElement, "span");
    EXPECT_EQ(first.ignoreText, 1);
    EXPECT_EQ(first.slot(2).dynamic, -1);
    EXPECT_EQ(first.slot(4).value, "q");
    EXPECT_EQ(rules.row(2).tagText, "p");
    // A proposed row starts clean, whatever the row at its place held before.
    EXPECT_EQ(rules.row(3).styleName, "");
    EXPECT_EQ(rules.row(5).styleName, "");
    EXPECT_EQ(rules.row(5).childElement, "");
    EXPECT_EQ(rules.txtRootElement, "article");
    EXPECT_EQ(rules.chkFussnote, 1);
    EXPECT_EQ(rules.txtRuleset, "/rules/book.rul");

    // The text is built from the slots and child settings rather than the stored summary. The slot
    // with dynamic -1 and no value shows as [paragraph text], and the slot with a value shows it
    // quoted.
    EXPECT_EQ(RowContentText(first),
              "title=[paragraph text] class='q'  In Child: span ignore text ");
}

TEST(StyleMatchingTest, StatusTextCountsOnlyWhatHappened) {
    // Only the parts with nonzero counts appear, as the first call shows.
    EXPECT_EQ(StyleMatchText({4, 4, 0, 0, 0}), "4 of 4 styles matched a rule by name");
    EXPECT_EQ(StyleMatchText({5, 1, 1, 15, 3}),
              "1 of 5 styles matched a rule by name, 1 new row, 15 rules for other styles kept, "
              "3 styles without a row (all rows taken)");
}

}  // namespace
}  // namespace tagloom
