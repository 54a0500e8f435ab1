#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/Analysis.h"
#include "source/StoredDocument.h"

namespace tagloom {
namespace {

std::shared_ptr<StoredDocument> documentWith(const std::vector<std::string>& styles) {
    auto document = std::make_shared<StoredDocument>();
    for (const std::string& style : styles) {
        ParagraphData paragraph;
        paragraph.text = "text of " + style;
        paragraph.style = style;
        document->appendParagraph(std::move(paragraph));
    }
    return document;
}

// Keeps what the analysis reports.
class Recorder : public RunReporter {
public:
    void status(const std::string& text) override { statuses.push_back(text); }
    void progressMaximum(std::int64_t value) override { maximum = value; }
    void progressValue(std::int64_t value) override { values.push_back(value); }
    void message(const std::string& text, const std::string&) override { messages.push_back(text); }
    bool ask(const std::string&, const std::string&) override { return false; }

    std::vector<std::string> statuses, messages;
    std::int64_t maximum = -1;
    std::vector<std::int64_t> values;
};

TEST(Analysis, StylesInOrderOfFirstUseWithStandardFirst) {
    struct Case {
        std::vector<std::string> paragraphStyles;
        std::vector<std::string> usedStyles;
    };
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
        const StyleCensus census = CountStyles(*documentWith(c.paragraphStyles), reporter);
        EXPECT_EQ(census.UsedStyles, c.usedStyles);
        EXPECT_EQ(census.ParagraphCount, static_cast<std::int64_t>(c.paragraphStyles.size()));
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
