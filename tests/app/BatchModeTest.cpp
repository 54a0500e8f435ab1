/*
 * Checks the one-file batch run and two of its helpers. The BatchFlow fixture writes a small rule
 * file into a temporary folder. It then drives RunBatch with a Recorder that keeps only the
 * messages, and with a window callback that counts how often it is called. Each test checks the
 * exit status, the exact messages, that no target file appeared, and whether the loaded rules
 * reached the shared MainState. Separate tests check how BatchReporter writes to a plain stream
 * and to a terminal, and the order in which FindProgramDirectory picks the folder that holds
 * html_template.txt.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/BatchMode.h"
#include "app/ExitCodes.h"
#include "app/ProgramDirectory.h"
#include "rules/RuleFile.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

const std::string kSource = std::string(TAGLOOM_FIXTURES) + "/app/batch.doc";

// Collects only the messages, so tests can compare them whole; status and progress are dropped and
// every question is answered no.
class Recorder : public RunReporter {
public:
    void status(const std::string&) override {}
    void progressMaximum(std::int64_t) override {}
    void progressValue(std::int64_t) override {}
    void message(const std::string& text, const std::string&) override { messages.push_back(text); }
    bool ask(const std::string&, const std::string&) override { return false; }
    std::vector<std::string> messages;
};

class BatchFlow : public ::testing::Test {
protected:
    void SetUp() override {
        RuleSet rules;
        // Differs from the "body" the tests expect after a failed run, so a rule set wrongly
        // loaded into state_ would show up there.
        rules.txtRootElement = "article";
        rules.row(1).styleName = "Standard";
        rules.row(1).tagText = "p";
        rulesPath_ = (dir_ / "r.rul").string();
        SaveRuleFile(rulesPath_, rules);
    }

    int run(const CommandLineValues& values) {
        // The callback stands in for opening the windows: it records the target it was handed and
        // returns 42, so a test can tell that RunBatch passed the callback's result through as its
        // own.
        return RunBatch(state_, values, reporter_, [this](MainState& state) {
            windowsTarget_ = state.txtTarget;
            ++windowsOpened_;
            return 42;
        });
    }

    testing::TempFolder folder_;
    // Declared after folder_, so the temporary folder exists before its path is taken; members are
    // initialised in declaration order.
    fs::path dir_ = folder_.path();
    std::string rulesPath_;
    MainState state_;
    Recorder reporter_;
    int windowsOpened_ = 0;
    std::string windowsTarget_;
};

TEST_F(BatchFlow, MissingFilesAreReportedAndNothingRuns) {
    const std::string target = (dir_ / "out.xml").string();
    struct Case {
        CommandLineValues values;
        int status;
        std::string message;
    };
    // The source is checked before the rules: with both missing only the source is named, and an
    // empty source lets the missing rule file be reported.
    const Case cases[] = {
        {{"/no/such.doc", target, rulesPath_},
         kExitSourceUnreadable,
         "Error executing commandline - Source-File not found: \"/no/such.doc\""},
        {{"/no/such.doc", target, "/no/such.rul"},
         kExitSourceUnreadable,
         "Error executing commandline - Source-File not found: \"/no/such.doc\""},
        {{"", target, "/no/such.rul"},
         kExitRulesUnreadable,
         "Error executing commandline - Rules-File not found: \"/no/such.rul\""},
        {{dir_.string(), target, rulesPath_},
         kExitSourceUnreadable,
         "Error executing commandline - Source-File \"" + dir_.string() + "\" is a directory"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so each case is judged by its own single message.
        reporter_.messages.clear();
        EXPECT_EQ(run(c.values), c.status);
        EXPECT_EQ(reporter_.messages, std::vector<std::string>{c.message});
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(windowsOpened_, 0);
    // Even the cases with a valid rule file never load it, because the source check fails first.
    EXPECT_EQ(state_.rules.txtRootElement, "body");
}

// A run has never analysed anything before: converting "the latest analysis" would write an
// empty document as if it had worked.
TEST_F(BatchFlow, ConversionWithoutSourceIsAUsageError) {
    const std::string target = (dir_ / "out.xml").string();
    // With an empty source but a rule set there is nothing to convert, so the run ends as a usage
    // error.
    EXPECT_EQ(run({"", target, rulesPath_}), kExitUsage);
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(BatchFlow, NoRuleSetOpensTheWindowsWithTheTarget) {
    // With neither source nor rules the run falls back to the windows, and their result becomes
    // the exit status.
    EXPECT_EQ(run({"", "/o/t.xml", ""}), 42);
    EXPECT_EQ(windowsOpened_, 1);
    EXPECT_EQ(windowsTarget_, "/o/t.xml");
}

TEST_F(BatchFlow, EmptyTargetIsRefused) {
    EXPECT_EQ(run({kSource, "", rulesPath_}), kExitUsage);
    EXPECT_EQ(reporter_.messages, std::vector<std::string>{"select target-file first!"});
}

TEST_F(BatchFlow, MalformedRuleSetNamesItsLineAndChangesNothing) {
    // Written in binary so the CR LF line ends reach the file as given; the third line holds a
    // word where a number belongs.
    std::ofstream(dir_ / "bad.rul", std::ios::binary) << "root\r\n\r\nyes\r\n";
    const std::string target = (dir_ / "out.xml").string();
    EXPECT_EQ(run({kSource, target, (dir_ / "bad.rul").string()}), kExitRulesUnreadable);
    ASSERT_EQ(reporter_.messages.size(), 1u);
    EXPECT_EQ(reporter_.messages[0], "Error executing commandline - Rules-File cannot be read: \"" +
                                         (dir_ / "bad.rul").string() +
                                         "\": line 3: expected the hard-format switch as a "
                                         "whole number, found \"yes\"");
    // The failed read leaves the rules already in state_ untouched.
    EXPECT_EQ(state_.rules.txtRootElement, "body");
    EXPECT_FALSE(fs::exists(target));
}

// Output without the template the rule set names would pass for the real thing.
TEST_F(BatchFlow, MissingTemplateStopsTheRun) {
    RuleSet rules;
    rules.txtTemplate = (dir_ / "gone.txt").string();
    // Overwrites the fixture's rule file with one whose template path does not exist.
    SaveRuleFile(rulesPath_, rules);
    const std::string target = (dir_ / "out.xml").string();
    EXPECT_EQ(run({kSource, target, rulesPath_}), kExitConversionStopped);
    EXPECT_EQ(
        reporter_.messages,
        (std::vector<std::string>{"Template \"" + (dir_ / "gone.txt").string() + "\" not found!",
                                  "the conversion stopped: nothing was written"}));
    EXPECT_FALSE(fs::exists(target));
}

// A tag text that would make the output malformed stops the run, naming the rule file, the
// field and its text.
TEST_F(BatchFlow, UnusableTagFieldStopsTheRunByName) {
    RuleSet rules;
    rules.row(1).styleName = "Standard";
    rules.row(1).tagText = "p";
    rules.chkSpecial = 1;
    // With a blank inside, this text is not accepted as a tag, as the expected message shows, and
    // the run stops before writing.
    rules.cmbSpecialBold = "my bold";
    SaveRuleFile(rulesPath_, rules);
    const std::string target = (dir_ / "out.xml").string();
    EXPECT_EQ(run({kSource, target, rulesPath_}), kExitConversionStopped);
    EXPECT_EQ(reporter_.messages,
              std::vector<std::string>{
                  "\"" + rulesPath_ +
                  "\": the bold tag \"my bold\" is not a valid tag (an element name, optionally "
                  "with attributes)"});
    EXPECT_FALSE(fs::exists(target));
}

TEST(BatchReporter, MessagesOneLineEachStatusOnlyOnATerminal) {
    std::ostringstream plain;
    {
        // Without a terminal, status and progress write nothing, a line break inside a message
        // becomes one blank, and each line carries the program prefix.
        BatchReporter reporter(plain, false);
        reporter.status("please wait, checking doc ...");
        reporter.progressMaximum(10);
        reporter.progressValue(5);
        reporter.message("first\r\nsecond");
        // Nobody can answer, so the reporter writes the question with a note and returns no.
        EXPECT_FALSE(reporter.ask("Continue?"));
    }
    // The inner block has already ended the reporter, so anything it writes when destroyed is in
    // the stream.
    EXPECT_EQ(plain.str(),
              "tagloom: first second\ntagloom: Continue? (answered no: there is nobody to ask)\n");

    std::ostringstream terminal;
    {
        BatchReporter reporter(terminal, true);
        reporter.status("working");
        reporter.progressMaximum(4);
        reporter.progressValue(2);
        reporter.status("done");
    }
    // On a terminal each status returns to the line start and clears it with the
    // erase-to-end-of-line escape, so it overwrites the previous one.
    EXPECT_NE(terminal.str().find("\r\x1b[Kworking"), std::string::npos);
    // Progress 2 of a maximum of 4 is shown as 50 percent.
    EXPECT_NE(terminal.str().find("[50%]"), std::string::npos) << terminal.str();
    EXPECT_TRUE(terminal.str().ends_with("\r\x1b[Kdone\n")) << terminal.str();
}

// The template file marks a usable folder; share is found from bin's parent as root/share/tagloom,
// although only bin and tree are passed.
TEST(ProgramDirectory, BesideTheProgramThenShareThenBuildTree) {
    const testing::TempFolder folder;
    const fs::path& root = folder.path();
    const fs::path bin = root / "bin", share = root / "share" / "tagloom", tree = root / "tree";
    for (const fs::path& d : {bin, share, tree}) fs::create_directories(d);
    auto touch = [](const fs::path& dir) { std::ofstream(dir / "html_template.txt") << "x"; };

    EXPECT_EQ(FindProgramDirectory(bin, tree), bin) << "nothing anywhere: the program's own";
    // Each touch adds a place of higher priority, so the result moves from tree to share to bin.
    touch(tree);
    EXPECT_EQ(FindProgramDirectory(bin, tree), tree);
    touch(share);
    EXPECT_EQ(FindProgramDirectory(bin, tree), share);
    touch(bin);
    EXPECT_EQ(FindProgramDirectory(bin, tree), bin);
}

}  // namespace
}  // namespace tagloom
