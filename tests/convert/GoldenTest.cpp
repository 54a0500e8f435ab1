// A small document with every rule-row feature, converted to an exact expected file.
// Set TAGLOOM_ACCEPT=1 to write the expected file anew after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "convert/Template.h"
#include "support/Recording.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

// Reads in binary so the \r\n line ends of output and expected file compare byte for byte.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Golden, EveryRowFeature) {
    using testing::SetRow;
    ConversionInput input =
        testing::InputWith({{"Title", "Die W\xC3\xA4lder \xE2\x80\x93 ein Bericht"},
                            {"Heading 1", "Erstes Kapitel"},
                            {"Standard", "Text mit Umbruch\x0Bund\xC2\xA0Leerzeichen & <Zeichen>"},
                            {"Standard", ""},
                            {"Note", "Ein Bild: \x01 und wei\xC2\xADter"},
                            {"Heading 2", "Abschnitt"},
                            {"Quote", "Zitat im Kind"},
                            {"Hidden", "nicht sichtbar"},
                            {"Heading 1", "Zweites Kapitel"},
                            {"Standard", "Schluss"}},
                           /*layout=*/true);
    RuleSet& rules = input.rules;
    rules.txtRootElement = "book";
    SetRow(rules, 1, "Standard", "p", 2);
    SetRow(rules, 2, "Title", "title", 1);
    // Dynamic, so the title text becomes the attribute value; lang is fixed.
    rules.row(2).slot(1) = {"text", "", -1};
    rules.row(2).slot(2) = {"lang", "de", 0};
    SetRow(rules, 3, "Heading 1", "h1", 1);
    rules.row(3).slot(1) = {"class", "chapter", 0};
    SetRow(rules, 4, "Note", "note", 4);
    SetRow(rules, 5, "Heading 2", "h2", 2);
    SetRow(rules, 6, "Quote", "blockquote", 3);
    rules.row(6).childElement = "span class=\"q\"";
    SetRow(rules, 7, "Hidden", "hidden", 2);
    // The Hidden paragraph's text is dropped from the output.
    rules.row(7).ignoreText = 1;
    rules.mnuIgnoreEmptyP = -1;
    rules.chkInsertBefore = 1;
    // Entity conversion needs the table loaded next; without it the run would fail.
    rules.chkUml = 1;
    input.entities =
        LoadEntityTable(std::filesystem::path(TAGLOOM_SOURCE_DIR) / "data" / kCharTableFile);
    rules.txtTemplate = std::string(TAGLOOM_FIXTURES) + "/engine/template.txt";
    testing::RecordingReporter reporter;
    // ReadTemplate fills input.frame from the template file; the test stops here if it fails,
    // since the run needs the frame.
    ASSERT_TRUE(ReadTemplate(input.rules, input.frame, reporter));

    const testing::TempFolder folder;
    const std::string target = (folder / "golden.xml").string();
    const RunResult result = ConvertToFile(input, target, reporter);
    ASSERT_EQ(result.outcome, RunOutcome::Written) << result.error;
    // Note (level 4) follows a level-2 paragraph with no level 3 open: corrected once.
    EXPECT_EQ(reporter.messages,
              std::vector<std::string>{
                  "problems with your rules in 'level'-definition - automatic corretion"});

    const std::string output = readFile(target);
    const std::filesystem::path golden =
        std::filesystem::path(TAGLOOM_FIXTURES) / "engine/all_features.xml";
    // Any value of TAGLOOM_ACCEPT overwrites the expected file with this output, so the comparison
    // after it passes by construction.
    if (std::getenv("TAGLOOM_ACCEPT")) std::ofstream(golden, std::ios::binary) << output;
    EXPECT_EQ(output, readFile(golden));
}

}  // namespace
}  // namespace tagloom
