/*
 * Runs whole conversions through ConvertToText and ConvertToFile on small in-memory documents
 * built with InputWith and SetRow. Each test then checks the markup produced, the messages and
 * status lines a RecordingReporter collected, and the file left at the target. Cases cover level
 * nesting and its automatic-correction warning, row features, empty-paragraph removal, status-line
 * throttling, and matching output whether or not paragraphs are alike to the one before. They also
 * cover runs that stop before writing, the fallback rule for styles without a row, and
 * MarkInlineFormats' character cleanup. Each test builds its own ConversionInput and reporter;
 * only the StoppedRun fixture keeps a target file between its steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "convert/Markers.h"
#include "support/ForwardingDocument.h"
#include "support/Recording.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

using testing::ConvertToText;
using testing::InputWith;
using testing::Para;
using testing::RecordingReporter;
using testing::SetRow;

// Counted by exact equality against the reporter's messages, so every character must match the
// reported text or the count drops to zero.
const std::string kLevelWarning =
    "problems with your rules in 'level'-definition - automatic corretion";

// Rows L1..L5 map styles "L1".."L5" to tags e1..e5 at their level.
ConversionInput levelledInput(const std::vector<Para>& paragraphs) {
    // The row number equals the level, so row 3 maps style L3 to tag e3 at level 3 and a
    // paragraph's level can be read from its tag in the expected strings.
    ConversionInput input = InputWith(paragraphs);
    for (int level = 1; level <= 5; ++level)
        SetRow(input.rules, level, "L" + std::to_string(level), "e" + std::to_string(level), level);
    return input;
}

TEST(ConversionRun, ElementsNestByLevelAndKeepDocumentOrder) {
    struct Case {
        const char* name;
        std::vector<Para> paragraphs;
        std::string expected;
        // How often kLevelWarning must appear in the messages during this case.
        int warnings;
    };
    // First case traced: c at L1 closes b's e2 and a's e1; d at L3 then has no level 2 open, so it
    // hangs under c, the deepest open element, and one warning is reported.
    const std::vector<Case> cases = {
        {"deeper level whose parent level is closed hangs under the deepest open one",
         {{"L1", "a"}, {"L2", "b"}, {"L1", "c"}, {"L3", "d"}},
         "<body><e1>a<e2>b</e2></e1><e1>c<e3>d</e3></e1></body>\r\n",
         1},
        {"skipped level then body text keeps document order",
         {{"L1", "1"}, {"L3", "3"}, {"L2", "2"}},
         "<body><e1>1<e3>3</e3><e2>2</e2></e1></body>\r\n",
         1},
        {"latest element of the level above is the parent",
         {{"L1", "a"}, {"L2", "b"}, {"L1", "c"}, {"L2", "e"}},
         "<body><e1>a<e2>b</e2></e1><e1>c<e2>e</e2></e1></body>\r\n",
         0},
        {"first paragraph at level 2 warns once",
         {{"L2", "x"}, {"L2", "y"}, {"L1", "z"}},
         "<body><e2>x</e2><e2>y</e2><e1>z</e1></body>\r\n",
         1},
        {"level 3 with level 2 never used",
         {{"L1", "a"}, {"L3", "c"}, {"L4", "d"}},
         "<body><e1>a<e3>c<e4>d</e4></e3></e1></body>\r\n",
         1},
        {"no paragraphs", {}, "<body></body>\r\n", 0},
    };
    for (const Case& c : cases) {
        ConversionInput input = levelledInput(c.paragraphs);
        RecordingReporter reporter;
        EXPECT_EQ(ConvertToText(input, reporter), c.expected) << c.name;
        // Counting occurrences, not checking for an empty list, shows that the fourth case warns
        // only once although two level-2 paragraphs come before any level 1.
        EXPECT_EQ(std::count(reporter.messages.begin(), reporter.messages.end(), kLevelWarning),
                  c.warnings)
            << c.name;
    }
}

TEST(ConversionRun, RemovedEmptyParagraphGivesItsLevelBack) {
    ConversionInput input = levelledInput(
        {{"L1", "a"}, {"L2", "b"}, {"L3", "c"}, {"L1", " "}, {"L4", "d"}, {"L2", ""}, {"L3", "e"}});
    // -1 switches on removal of empty paragraphs: " " at L1 and "" at L2 are dropped, so they
    // close nothing. d stays under c, and e at L3 goes under b's still-open e2 instead of a new
    // e1.
    input.rules.mnuIgnoreEmptyP = -1;
    RecordingReporter reporter;
    EXPECT_EQ(ConvertToText(input, reporter),
              "<body><e1>a<e2>b<e3>c<e4>d</e4></e3><e3>e</e3></e2></e1></body>\r\n");
    // No level warning, since d at L4 follows c with level 3 open.
    EXPECT_TRUE(reporter.messages.empty());
}

TEST(ConversionRun, RowFeatures) {
    ConversionInput input = InputWith({{"Attr", "Text & <more>"},
                                       {"Dyn", "Title"},
                                       {"Child", "inner"},
                                       {"Ignore", "gone"},
                                       {"IgnoreChild", "gone too"},
                                       {"P", " "},
                                       {"P", "  "},
                                       {"P", ""},
                                       {"DynEmpty", ""}});
    RuleSet& rules = input.rules;
    SetRow(rules, 1, "Attr", "a");
    // The third field 0 keeps the given value; x"y is never written because slot 4 repeats the
    // name class and its value replaces this one.
    rules.row(1).slot(1) = {"class", "x\"y", 0};
    // Without a name the slot is left out of the tag.
    rules.row(1).slot(2) = {"", "nameless", 0};
    // An empty fixed value is still written, as empty="".
    rules.row(1).slot(3) = {"empty", "", 0};
    rules.row(1).slot(4) = {"class", "later", 0};
    SetRow(rules, 2, "Dyn", "d");
    // -1 takes the paragraph text as the attribute value; the expected <d title="Title"></d> shows
    // that the text then leaves the content and no child span is written.
    rules.row(2).slot(1) = {"title", "stored", -1};
    rules.row(2).childElement = "span";
    SetRow(rules, 3, "Child", "c");
    // The child text is written as the opening tag as it stands, while its closing tag holds only
    // the name: <span class="k">inner</span>.
    rules.row(3).childElement = "span class=\"k\"";
    SetRow(rules, 4, "Ignore", "i");
    rules.row(4).ignoreText = 1;
    // With ignoreText set, the dynamic slot still receives the text: <i t="gone"></i>.
    rules.row(4).slot(1) = {"t", "", -1};
    SetRow(rules, 5, "IgnoreChild", "ic");
    rules.row(5).ignoreText = 1;
    // The child element is still written, empty, when the text is ignored.
    rules.row(5).childElement = "em";
    SetRow(rules, 6, "P", "p");
    SetRow(rules, 7, "DynEmpty", "de");
    rules.row(7).slot(1) = {"v", "", -1};
    // With removal on, the P paragraphs " " and "" are dropped while "  " is kept as <p>  </p>;
    // DynEmpty's empty paragraph stays because its row fills attribute v.
    rules.mnuIgnoreEmptyP = -1;

    RecordingReporter reporter;
    // The paragraph text is escaped: & becomes &amp;, < becomes &lt; and > becomes &gt;.
    EXPECT_EQ(ConvertToText(input, reporter),
              "<body>"
              "<a class=\"later\" empty=\"\">Text &amp; &lt;more&gt;</a>"
              "<d title=\"Title\"></d>"
              "<c><span class=\"k\">inner</span></c>"
              "<i t=\"gone\"></i>"
              "<ic><em></em></ic>"
              "<p>  </p>"
              "<de v=\"\"></de>"
              "</body>\r\n");
}

TEST(ConversionRun, StatusLineProgressAndFinish) {
    ConversionInput input =
        InputWith({{"P", "A paragraph longer than twenty characters"}, {"P", "short"}});
    SetRow(input.rules, 1, "P", "p");
    const testing::TempFolder folder;
    RecordingReporter reporter;
    const RunResult result = ConvertToFile(input, (folder / "status.xml").string(), reporter);
    ASSERT_EQ(result.outcome, RunOutcome::Written) << result.error;
    ASSERT_GE(reporter.statuses.size(), 3u);
    // The status shows the first 20 characters, here "A paragraph longer t", followed by "..."
    // even when the text is shorter.
    EXPECT_EQ(reporter.statuses[0], "paragraph 1 (total 2) : 'A paragraph longer t...'");
    EXPECT_EQ(reporter.statuses[1], "paragraph 2 (total 2) : 'short...'");
    // rfind with start position 0 tests for a prefix; the last status must begin with "finished
    // (".
    EXPECT_EQ(reporter.statuses.back().rfind("finished (", 0), 0u);
    // The progress bar ends at its maximum.
    EXPECT_EQ(reporter.progressMax, 7);
    EXPECT_EQ(reporter.progress, 7);
}

TEST(ConversionRun, StatusLineIsNotWrittenForEveryParagraph) {
    constexpr int kCount = 5000;
    ConversionInput input = InputWith(std::vector<Para>(kCount, Para{"P", "same text"}));
    SetRow(input.rules, 1, "P", "p");
    RecordingReporter reporter;
    ConvertToText(input, reporter);
    ASSERT_GE(reporter.statuses.size(), 2u);
    // Bounds the status lines to one per 16 paragraphs plus two: 5000 / 16 + 2 = 312 + 2 = 314.
    EXPECT_LE(reporter.statuses.size(), kCount / 16 + 2);
    // The first and the last paragraph are both reported even though most are skipped.
    EXPECT_EQ(reporter.statuses.front(), "paragraph 1 (total 5000) : 'same text...'");
    EXPECT_EQ(reporter.statuses.back(), "paragraph 5000 (total 5000) : 'same text...'");
}

// Nothing is alike to the paragraph before: the run converts each paragraph on its own.
using NothingAlike = testing::ForwardingDocument;

// Builds groups of identical consecutive paragraphs in one StoredDocument and converts it directly
// and through NothingAlike. The test expects the same text under all four combinations of
// empty-paragraph removal and layout.
TEST(ConversionRun, ParagraphsAlikeInARowConvertAsEachOnItsOwn) {
    CharFormat bold;
    bold.bold = true;
    std::vector<ParagraphData> paragraphs;
    const auto add = [&](int times, const ParagraphData& p) {
        for (int k = 0; k < times; ++k) paragraphs.push_back(p);
    };
    add(3, {.text = "", .style = "Body"});
    // more than the run saves its finished part after, under a level-1 element
    add(1, {.text = "head", .style = "Head"});
    add(70, {.text = "many", .style = "Body"});
    // The bold run covers the first four characters, "bold"; the & and < that follow are escaped
    // in the output.
    add(3, {.text = "bold & <b>", .style = "Body", .runs = {{0, 4, bold}}});
    add(2, {.text = "head", .style = "Head"});
    add(4, {.text = "item", .style = "Body", .list = {ListKind::Numbered, 1}});
    add(3, {.text = "title", .style = "Dyn"});
    add(2, {.text = " ", .style = "Child"});
    add(3, {.text = "", .style = "Unknown"});
    // The vertical tab \x0B inside the text is a line break that the "br" tag set below applies
    // to.
    add(2, {.text = "a\x0B"
                    "b",
            .style = "Body"});
    // Built once and shared by all four option combinations and both conversions of each.
    auto document = std::make_shared<StoredDocument>();
    for (const ParagraphData& p : paragraphs) document->appendParagraph(p);

    for (const bool ignoreEmpty : {false, true})
        for (const bool layout : {false, true}) {
            ConversionInput input;
            input.document = document;
            input.paragraphCount = document->paragraphCount();
            RuleSet& rules = input.rules;
            SetRow(rules, 1, "Body", "p", 2);
            SetRow(rules, 2, "Head", "h", 1);
            SetRow(rules, 3, "Dyn", "d", 2);
            rules.row(3).slot(1) = {"title", "", -1};
            SetRow(rules, 4, "Child", "c", 3);
            rules.row(4).childElement = "span";
            rules.chkSpecial = 1;
            rules.chkLists = 1;
            rules.cmbSpezialLineBreak = "br";
            rules.mnuIgnoreEmptyP = ignoreEmpty ? -1 : 0;
            rules.mnuWhitespace = layout ? -1 : 0;
            // Used for any style without a row; here that is only "Unknown", which gets a div
            // whose class names the style.
            input.fallbackRule = [](std::string_view style) {
                StyleRule rule;
                rule.tagText = "div";
                rule.slot(1) = {"class", std::string(style), 0};
                return std::optional<StyleRule>(rule);
            };
            RecordingReporter reporter;
            // The same reporter serves both conversions; only their outputs are compared.
            const std::string shared = ConvertToText(input, reporter);
            input.document = std::make_shared<NothingAlike>(document);
            EXPECT_EQ(ConvertToText(input, reporter), shared) << ignoreEmpty << layout;
            // the rule of a style without a row, kept for the paragraphs alike
            std::size_t divs = 0;
            for (std::size_t at = shared.find("<div class=\"Unknown\">"); at != std::string::npos;
                 at = shared.find("<div class=\"Unknown\">", at + 1))
                ++divs;
            // With removal on, the three empty Unknown paragraphs vanish; otherwise each gets its
            // own div.
            EXPECT_EQ(divs, ignoreEmpty ? 0u : 3u) << shared;
            // With layout on (mnuWhitespace -1), an element's content stands on its own line
            // between \r\n; without it, the alike paragraphs follow one another with no whitespace
            // between.
            EXPECT_NE(shared.find(layout ? "<p>\r\nmany\r\n</p>" : "<p>many</p><p>many</p>"),
                      std::string::npos);
        }
}

// Seeds the target file with known content before each test, so that a run which stops can be
// shown to leave that file untouched.
class StoppedRun : public ::testing::Test {
protected:
    void SetUp() override {
        target_ = folder_ / "stopped.xml";
        // Binary mode keeps "\r\n" exactly as written; the temporary stream closes at the end of
        // the statement, before any run starts.
        std::ofstream(target_, std::ios::binary) << "earlier output\r\n";
    }
    std::string targetContent() const {
        std::ifstream in(target_, std::ios::binary);
        // Reads the whole file in binary so the comparison sees every byte.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    testing::TempFolder folder_;
    std::filesystem::path target_;
};

// Every case must stop with its own outcome and first message, must still report a "finished ("
// status, and must leave the earlier content in place.
TEST_F(StoppedRun, LeavesTheEarlierTargetAsItWas) {
    struct Case {
        const char* name;
        std::string root;
        std::string tag;
        std::string attribute;
        RunOutcome outcome;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"style without a row", "body", "p", "", RunOutcome::RuleError,
         "Logic Error in Rules! Please redefine rules"},
        {"tag with a blank", "body", "p class", "", RunOutcome::InvalidName,
         "rule row 1 (style \"P\"): the tag \"p class\" is not a valid XML element name"},
        {"empty tag", "body", "", "", RunOutcome::InvalidName,
         "rule row 1 (style \"P\"): the tag \"\" is not a valid XML element name"},
        {"root with a blank", "my body", "p", "", RunOutcome::InvalidName,
         "Root-Tag \"my body\" is not a valid XML element name"},
        {"attribute name", "body", "p", "1st", RunOutcome::InvalidName,
         "rule row 1, attribute 1: the name \"1st\" is not a valid XML attribute name"},
    };
    for (const Case& c : cases) {
        ConversionInput input = InputWith(
            {{"P", "one"}, {std::string(c.outcome == RunOutcome::RuleError ? "Q" : "P"), "two"}});
        input.rules.txtRootElement = c.root;
        SetRow(input.rules, 1, "P", c.tag);
        // An empty name here leaves slot 1 without an attribute, so only the "1st" case tests
        // attribute names.
        input.rules.row(1).slot(1).name = c.attribute;

        RecordingReporter reporter;
        const RunResult result = ConvertToFile(input, target_.string(), reporter);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        ASSERT_FALSE(reporter.messages.empty()) << c.name;
        EXPECT_EQ(reporter.messages.front(), c.message) << c.name;
        EXPECT_EQ(reporter.statuses.back().rfind("finished (", 0), 0u) << c.name;
        EXPECT_EQ(targetContent(), "earlier output\r\n") << c.name;
    }
}

TEST_F(StoppedRun, UnwritableTargetIsReported) {
    ConversionInput input = InputWith({{"P", "one"}});
    SetRow(input.rules, 1, "P", "p");
    RecordingReporter reporter;
    // The folder does not exist, so opening the target fails; the error must name the path.
    const RunResult result = ConvertToFile(input, "/nonexistent-folder/out.xml", reporter);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_NE(result.error.find("/nonexistent-folder/out.xml"), std::string::npos) << result.error;
}

// Output without its entities would pass for a good one.
TEST_F(StoppedRun, MissingEntityTableStopsTheRun) {
    ConversionInput input = InputWith({{"P", "one"}});
    SetRow(input.rules, 1, "P", "p");
    input.rules.chkUml = 1;
    // Loading from a missing file does not stop anything by itself; the failure shows up in
    // ConvertToFile once chkUml needs the table.
    input.entities = LoadEntityTable("/nonexistent-folder/char_conversion_table.txt");
    RecordingReporter reporter;
    const RunResult result = ConvertToFile(input, target_.string(), reporter);
    EXPECT_EQ(result.outcome, RunOutcome::Failed);
    EXPECT_NE(result.error.find("\"/nonexistent-folder/char_conversion_table.txt\" does not exist"),
              std::string::npos)
        << result.error;
    EXPECT_EQ(targetContent(), "earlier output\r\n");
}

TEST(ConversionRun, UnknownStyleFallbackRule) {
    // Standard matches row 1 and keeps its plain p; only Quote, which has no row, uses the
    // fallback.
    ConversionInput input = InputWith({{"Standard", "a"}, {"Quote", "b"}});
    SetRow(input.rules, 1, "Standard", "p");
    input.fallbackRule = [](std::string_view style) {
        StyleRule rule;
        rule.tagText = "p";
        rule.slot(1) = {"class", std::string(style), 0};
        return std::optional<StyleRule>(rule);
    };
    RecordingReporter reporter;
    EXPECT_EQ(ConvertToText(input, reporter), "<body><p>a</p><p class=\"Quote\">b</p></body>\r\n");
}

TEST(ParagraphTextPreparation, CleanUp) {
    struct Case {
        std::string raw;
        std::string lineBreakTag;
        std::string expected;
    };
    // First case: each of the two multi-byte characters becomes "-", \x1F is removed, and \x0B
    // becomes the kLineBreak marker because a line-break tag is set. Without a tag \x0B stays;
    // \x01 and an empty text come back unchanged.
    const std::vector<Case> cases = {
        {"a\xE2\x80\x93"
         "b\xE2\x80\x94"
         "c\x1F"
         "d\x0B"
         "e",
         "br", "a-b-cd" + std::string(markers::kLineBreak) + "e"},
        {"a\x0B"
         "b",
         "",
         "a\x0B"
         "b"},
        {"plain \x01 text", "br", "plain \x01 text"},
        {"", "br", ""},
    };
    for (const Case& c : cases) {
        ConversionInput input;
        input.rules.cmbSpezialLineBreak = c.lineBreakTag;
        // Paragraph number 1 is passed although no document is set; the cleanup here works on the
        // raw text alone.
        EXPECT_EQ(MarkInlineFormats(input, 1, c.raw), c.expected);
    }
}

}  // namespace
}  // namespace tagloom
