/*
 * Checks two steps of document analysis. CountStyles lists the paragraph styles in order of first
 * use and reports progress over the paragraphs. FillRuleRows writes such a list into the rule
 * rows, proposing tags while keeping the tags a user typed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/Analysis.h"
#include "source/StoredDocument.h"
#include "support/StyleDocuments.h"

namespace tagloom {
namespace {

using testing::DocumentWith;
using testing::Recorder;

TEST(Analysis, StylesInOrderOfFirstUseWithStandardFirst) {
    struct Case {
        std::vector<std::string> paragraphStyles;
        std::vector<std::string> usedStyles;
    };
    // Standard leads even with no paragraphs and appears once. Names are compared exactly, so
    // differing case or a trailing blank makes a separate style, and an empty name is listed too.
    const Case cases[] = {
        {{}, {"Standard"}},
        {{"Standard", "Standard"}, {"Standard"}},
        {{"Normal"}, {"Standard", "Normal"}},
        {{"Heading 1", "Normal", "Heading 1", "Standard", "Quote", "Normal"},
         {"Standard", "Heading 1", "Normal", "Quote"}},
        {{"heading 1", "Heading 1", "Heading 1 "},
         {"Standard", "heading 1", "Heading 1", "Heading 1 "}},
        {{"Überschrift 1", ""}, {"Standard", "Überschrift 1", ""}},
    };
    for (const Case& c : cases) {
        Recorder reporter;
        const StyleCensus census = CountStyles(*DocumentWith(c.paragraphStyles), reporter);
        EXPECT_EQ(census.UsedStyles, c.usedStyles);
        EXPECT_EQ(census.ParagraphCount, static_cast<std::int64_t>(c.paragraphStyles.size()));
        // The progress maximum given to the reporter equals the number of paragraphs.
        EXPECT_EQ(reporter.maximum, census.ParagraphCount);
    }
}

TEST(Analysis, RowsTakeStylesAndProposedTags) {
    RuleSet rules;
    rules.row(2).tagText = "typed";  // kept: the user's tag stays
    rules.row(2).level = "3";
    rules.row(2).slot(1) = {"class", "x", 0};
    rules.row(2).summaryText = "class='x' ";
    rules.row(5).styleName = "Old";
    rules.row(5).tagText = "old";  // lost: the row has no style any more
    // The proposed tag is the style name without blanks ("Block  Text" becomes "BlockText"). Row
    // 2's existing tag, level, slot and summary survive, and row 5 is cleared because only four
    // styles are given.
    FillRuleRows(rules, {"Standard", "Heading 1", "Block  Text", "Normal"});

    EXPECT_EQ(rules.row(1).styleName, "Standard");
    EXPECT_EQ(rules.row(1).tagText, "Standard");
    EXPECT_EQ(rules.row(2).styleName, "Heading 1");
    EXPECT_EQ(rules.row(2).tagText, "typed");
    EXPECT_EQ(rules.row(2).level, "3");
    EXPECT_EQ(rules.row(2).slot(1).value, "x");
    EXPECT_EQ(rules.row(2).summaryText, "class='x' ");
    EXPECT_EQ(rules.row(3).tagText, "BlockText");
    EXPECT_EQ(rules.row(4).tagText, "Normal");
    EXPECT_EQ(rules.row(5).styleName, "");
    EXPECT_EQ(rules.row(5).tagText, "");
    EXPECT_EQ(rules.row(16).styleName, "");
}

}  // namespace
}  // namespace tagloom
