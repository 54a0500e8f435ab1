// Runs the built program as a user or a script runs it: arguments in, exit status, stdout,
// stderr and the target out. No display: every run unsets what would let windows open.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(TAGLOOM_FIXTURES) / "app";
const fs::path kExamples = fs::path(TAGLOOM_SOURCE_DIR) / "data" / "examples";

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

class Program : public ::testing::Test {
protected:
    Outcome run(const std::vector<std::string>& arguments, const fs::path& workingDirectory = {}) {
        std::string command =
            "cd " + shellQuoted((workingDirectory.empty() ? dir_ : workingDirectory).string()) +
            " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
            shellQuoted(TAGLOOM_EXECUTABLE);
        for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
        command += " >" + shellQuoted((dir_ / "stdout").string()) + " 2>" +
                   shellQuoted((dir_ / "stderr").string()) + " </dev/null";
        const int raw = std::system(command.c_str());
        Outcome result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readBytes(dir_ / "stdout");
        result.err = readBytes(dir_ / "stderr");
        return result;
    }

    testing::TempFolder folder_;
    fs::path dir_ = folder_.path();
};

TEST_F(Program, HelpAndVersion) {
    for (const char* help : {"/?", "-?", "-help", "/help"}) {
        const Outcome r = run({help});
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_EQ(r.out, std::string(kSyntaxHelp) + "\n") << help;
        EXPECT_EQ(r.err, "") << help;
    }
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tagloom v1.0.0\n");
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--html DOC"), std::string::npos);
}

TEST_F(Program, FailuresGiveAMessageLineAndTheirExitStatus) {
    const std::string doc = (kFixtures / "batch.doc").string();
    const std::string rul = (kFixtures / "batch.rul").string();
    const std::string target = (dir_ / "out.xml").string();
    std::ofstream(dir_ / "text.doc") << "just some text\n";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string errPart;
    };
    const Case cases[] = {
        {{"/source:\"" + doc + "\" /target:" + target + " /rules:" + rul},
         kExitUsage,
         "Error in Commandline: Please do not use \" in path- or filenames\n"},
        {{"/source:" + doc + " /rules:" + rul + " /target:" + target},
         kExitUsage,
         "error in commandline-syntax, type tagloom /? for help\n"},
        {{"/source:/no/where.doc /target:" + target + " /rules:" + rul},
         kExitSourceUnreadable,
         "Error executing commandline - Source-File not found: /no/where.doc\n"},
        {{"/source:" + doc + " /target:" + target + " /rules:/no/where.rul"},
         kExitRulesUnreadable,
         "Error executing commandline - Rules-File not found: /no/where.rul\n"},
        {{"--source", (dir_ / "text.doc").string(), "--target", target, "--rules", rul},
         kExitSourceUnreadable,
         "Error executing commandline - Source-File cannot be read: " +
             (dir_ / "text.doc").string() + ": "},
        // The example's rule set has no row for this document's list and aside styles.
        {{"--source", doc, "--target", target, "--rules", (kExamples / "example.rul").string()},
         kExitConversionStopped,
         "Logic Error in Rules! Please redefine rules\nparagraph 4: no rule row holds the style "
         "\"List Bullet\"\n"},
        // Run elsewhere, the template named by a bare name is missing: said, and the run goes on.
        {{"/source:" + doc + " /target: /rules:" + rul},
         kExitConversionStopped,
         "Template batch_template.txt not found!\nselect target-file first!\n"},
        {{"--frobnicate"}, kExitUsage, "error in commandline: unknown option --frobnicate"},
        {{"--dump", "/no/where.doc"}, kExitSourceUnreadable, "/no/where.doc: "},
        {{}, kExitNoWindows, "no display is available"},
        {{"/source:" + doc + " /target:" + target + " /rules:"},
         kExitNoWindows,
         "no rule set given, so the windows would open with this analysis; no display"},
    };
    for (const Case& c : cases) {
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << shown << "\n" << r.err;
        EXPECT_FALSE(r.err.empty()) << shown;
        EXPECT_TRUE(r.err.ends_with("\n")) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_FALSE(fs::exists(target)) << shown;
    }
}

TEST_F(Program, BatchConversionGivesTheGoldenOutput) {
    // The rule set names its template by a bare name, found in the current directory.
    const std::string target = (dir_ / "batch.xml").string();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/source:batch.doc /target:" + target + " /rules:batch.rul"},
          std::vector<std::string>{"--source", "batch.doc", "--target", target, "--rules",
                                   "batch.rul"}}) {
        fs::remove(target);
        const Outcome r = run(arguments, kFixtures);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readBytes(target), readBytes(kFixtures / "batch.xml"));
    }
}

TEST_F(Program, ShippedExampleConvertsIdenticallyByEitherRuleFile) {
    const std::string target = (dir_ / "example out.xml").string();
    const Outcome r =
        run({"/source:" + (kExamples / "example.doc").string() + " /target:" + target +
             " /rules:" + (kExamples / "example.rul").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_file(target.c_str())) << readBytes(target);
    EXPECT_EQ(xml.select_nodes("/article/section").size(), 2u);
    EXPECT_EQ(xml.select_nodes("//note[@type='tip']").size(), 2u);
    EXPECT_TRUE(xml.select_node("//p/b[.='square cards']"));

    const std::string byToml = (dir_ / "by toml.xml").string();
    const Outcome t = run({"--source", (kExamples / "example.doc").string(), "--target", byToml,
                           "--rules", (kExamples / "example.tagloom.toml").string()});
    EXPECT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(readBytes(byToml), readBytes(target));
}

TEST_F(Program, ConvertRulesBetweenTheForms) {
    const Outcome toToml =
        run({"--convert-rules", (kExamples / "example.rul").string(), "example.toml"});
    EXPECT_EQ(toToml.status, kExitWritten) << toToml.err;
    const Outcome back = run({"--convert-rules", "example.toml", "back.rul"});
    EXPECT_EQ(back.status, kExitWritten) << back.err;
    EXPECT_EQ(readBytes(dir_ / "back.rul"), readBytes(kExamples / "example.rul"));

    std::ofstream(dir_ / "typo.toml") << "root = \"a\"\n[styles.Normal]\ntga = \"p\"\n";
    const Outcome typo = run({"--convert-rules", "typo.toml", "typo.rul"});
    EXPECT_EQ(typo.status, kExitRulesUnreadable);
    EXPECT_EQ(typo.err,
              "tagloom: typo.toml: line 3, column 1: unknown key \"tga\" in "
              "[styles.\"Normal\"]; did you mean \"tag\"? (the keys here are tag level "
              "child ignore_text attributes row)\n");
    EXPECT_FALSE(fs::exists(dir_ / "typo.rul"));
}

TEST_F(Program, HtmlModeTakesEveryStyle) {
    const fs::path source = dir_ / "many_styles.doc";
    fs::copy_file(kFixtures / "many_styles.doc", source);
    const Outcome r = run({"--html", source.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string target = source.string() + ".html";
    EXPECT_EQ(r.out, target + "\n");
    pugi::xml_document html;
    ASSERT_TRUE(html.load_file(target.c_str())) << readBytes(target);
    const pugi::xml_node body = html.child("html").child("body");
    EXPECT_EQ(body.select_nodes("p[starts-with(@class, 'Custom Style ')]").size(), 20u);
    EXPECT_TRUE(body.select_node("p[@class='Custom Style 20']"));
    EXPECT_TRUE(body.select_node("h1"));
    EXPECT_EQ(body.select_nodes("p[not(@class)]").size(), 1u);  // "Normal"
}

TEST_F(Program, DumpPrintsWhatTheReaderUnderstood) {
    const Outcome r = run({"--dump", (kFixtures / "batch.doc").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("style=\"Aside\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("list=2/1"), std::string::npos) << r.out;
}

// Every corpus document the readers open converts by the automatic HTML rules into a page
// that parses; the others are refused with the source status and a message naming the file.
TEST_F(Program, HtmlOverTheCorpus) {
    int converted = 0;
    for (const char* folder : {"doc", "docx"}) {
        const fs::path corpus = fs::path(TAGLOOM_CORPUS) / folder;
        if (!fs::is_directory(corpus)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
            const std::string target = (dir_ / "out.html").string();
            fs::remove(target);
            const Outcome r = run({"--html", entry.path().string(), "--target", target});
            const std::string shown = entry.path().filename().string();
            if (r.status == kExitSourceUnreadable) {
                EXPECT_NE(r.err.find(entry.path().string() + ": "), std::string::npos) << shown;
                EXPECT_FALSE(fs::exists(target)) << shown;
                continue;
            }
            ASSERT_EQ(r.status, 0) << shown << "\n" << r.err;
            pugi::xml_document html;
            const pugi::xml_parse_result parsed = html.load_file(target.c_str());
            EXPECT_TRUE(parsed) << shown << ": " << parsed.description() << " at " << parsed.offset;
            EXPECT_TRUE(html.child("html").child("body")) << shown;
            ++converted;
        }
    }
    if (converted == 0) GTEST_SKIP() << "no corpus at " << TAGLOOM_CORPUS;
}

}  // namespace
}  // namespace tagloom
