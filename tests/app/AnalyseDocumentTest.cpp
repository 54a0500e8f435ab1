// The analysis of an opened document into the program's state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "source/StoredDocument.h"
#include "support/StyleDocuments.h"

namespace tagloom {
namespace {

using testing::DocumentWith;
using testing::Recorder;

// Twenty styles plus the leading "Standard" make 21 used styles, but the test expects only 16 rule
// rows. Row 1 holds Standard, row 16 holds S15, and S16 finds no row, so FindRuleRow answers 0.
TEST(AnalyseDocument, TwentyStylesFillSixteenRows) {
    std::vector<std::string> styles;
    for (int i = 1; i <= 20; ++i) styles.push_back("S" + std::to_string(i));
    MainState state;
    Recorder reporter;
    AnalyseDocument(state, DocumentWith(styles), "/docs/twenty.doc", reporter);
    EXPECT_EQ(state.UsedStyleCount(), 21);
    EXPECT_EQ(state.rules.row(1).styleName, "Standard");
    EXPECT_EQ(state.rules.row(16).styleName, "S15");
    EXPECT_EQ(state.rules.FindRuleRow("S16"), 0);
}

TEST(AnalyseDocument, StateAndStatusText) {
    MainState state;
    // Set before the analysis to check that it keeps a row's tag text while it rewrites that row's
    // style name.
    state.rules.row(3).tagText = "stale";
    Recorder reporter;
    auto document = DocumentWith({"Normal", "Heading 1", "Normal"});
    AnalyseDocument(state, document, "/docs/a.doc", reporter);

    EXPECT_EQ(state.txtSource, "/docs/a.doc");
    EXPECT_EQ(state.document.get(), document.get());
    EXPECT_EQ(state.ParagraphCount, 3);
    // "Standard" comes first though the document never names it. The rest follow in order of first
    // use, so the second "Normal" adds nothing and three styles are counted.
    EXPECT_EQ(state.UsedStyles, (std::vector<std::string>{"Standard", "Normal", "Heading 1"}));
    EXPECT_EQ(state.rules.row(3).styleName, "Heading 1");
    EXPECT_EQ(state.rules.row(3).tagText, "stale");
    ASSERT_EQ(reporter.statuses.size(), 2u);
    EXPECT_EQ(reporter.statuses[0], "please wait, checking doc ...");
    EXPECT_EQ(reporter.statuses[1],
              "finisehd (" + std::to_string(document->characterCount()) +
                  " chars, 3 paragraphs and 3 used styles) -- Please select target-file, see "
                  "menu 'File'");
    // the bar hears of the last paragraph (and of every 4096th), then is reset
    EXPECT_EQ(reporter.values, (std::vector<std::int64_t>{3, 0}));
    EXPECT_TRUE(reporter.messages.empty());

    // A second analysis replaces the styles of the first.
    AnalyseDocument(state, DocumentWith({"Standard"}), "/docs/b.doc",
                    reporter);  // "text of Standard" + mark
    EXPECT_EQ(state.UsedStyles, std::vector<std::string>{"Standard"});
    // With only one style used now, row 2 is left with an empty style name and tag text.
    EXPECT_EQ(state.rules.row(2).styleName, "");
    EXPECT_EQ(state.rules.row(2).tagText, "");
    // The 17 chars are the 16 of "text of Standard" plus the paragraph mark.
    EXPECT_EQ(reporter.statuses.back(),
              "finisehd (17 chars, 1 paragraphs and 1 used styles) -- Please select target-file, "
              "see menu 'File'");
}

TEST(AnalyseDocument, BeyondTheOldLimits) {
    // More than 32,767 paragraphs and more than 500 styles.
    std::vector<std::string> styles;
    // i % 700 cycles through 700 names over 40000 paragraphs, giving 701 styles with Standard.
    // "Style 699", first met at i = 699, is the last to appear.
    for (int i = 0; i < 40000; ++i) styles.push_back("Style " + std::to_string(i % 700));
    MainState state;
    SilentReporter reporter;
    AnalyseDocument(state, DocumentWith(styles), "big.doc", reporter);
    EXPECT_EQ(state.ParagraphCount, 40000);
    EXPECT_EQ(state.UsedStyleCount(), 701);
    EXPECT_EQ(state.UsedStyles.back(), "Style 699");
}

}  // namespace
}  // namespace tagloom
