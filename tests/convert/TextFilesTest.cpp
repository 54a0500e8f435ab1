// The character table and the output template: the two text files a run reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "convert/CharTable.h"
#include "convert/Template.h"
#include "support/Recording.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

TEST(CharTable, ParsesRecordsAndSkipsWhatCannotBeRead) {
    const CharTable table = ParseCharTable(
        "auml,228,\"ä\"\r\n\"nbsp\", 160 ,nbsp\n65 only two,65\r\nbad,12x,c\n\nbig,99999999,x\r\n"
        "ldquo,8220,\"a,b\"");
    ASSERT_EQ(table.entries.size(), 3u);
    EXPECT_EQ(table.entries[0].entityName, "auml");
    EXPECT_EQ(table.entries[1].entityName, "nbsp");
    EXPECT_EQ(table.entries[1].code, 160);
    EXPECT_EQ(table.entries[2].code, 8220);
    EXPECT_EQ(table.skippedLines, (std::vector<int>{3, 4, 6}));
}

// Code 65 is listed, yet the 'A' stays, and a character not in the table stays raw. Code 960 is
// listed twice, and the first name wins. Replacement works inside attribute values and on
// four-byte characters.
TEST(CharTable, ReplacesListedCharactersEverywhere) {
    const CharTable table = ParseCharTable(
        "auml,228,x\nA,65,x\nfirst,960,x\nsecond,960,x\nquot8220,8220,x\nalpha,945,x\n"
        "ndash,8211,x\nemoji,128512,x\n");
    std::string working =
        "<p t=\"\xC3\xA4\">A \xC3\xA4 \xCF\x80 \xCE\xB1 \xE2\x80\x9C \xE2\x80\x93 "
        "\xF0\x9F\x98\x80 \xC3\xB6</p>";
    ApplyCharTable(working, table);
    EXPECT_EQ(working,
              "<p t=\"&auml;\">A &auml; &first; &alpha; &quot8220; &ndash; &emoji; \xC3\xB6</p>");
}

class TemplateFile : public ::testing::Test {
protected:
    // Writing in binary mode keeps the line ends in the file exactly as each case gives them.
    void write(const std::string& content) { std::ofstream(path_, std::ios::binary) << content; }
    testing::TempFolder folder_;
    std::filesystem::path path_ = folder_ / "template.txt";
};

// The lines before the marker form the header and the lines after it the footer, each ending in
// CRLF. For example, "A","B" | "C","D" gives "A\r\nB\r\n" + "\r\n\r\n" + "T\r\n" + "C\r\nD\r\n" +
// "\r\n".
TEST_F(TemplateFile, FramesTheWorkingText) {
    struct Case {
        const char* name;
        std::string content;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"header and footer", "A\r\nB\r\n<!-- word text -->\r\nC\r\nD\r\n",
         "A\r\nB\r\n\r\n\r\nT\r\nC\r\nD\r\n\r\n"},
        {"marker line with other text is dropped whole", "<body><!-- word text --></body>\r\nE",
         "\r\n\r\nT\r\nE\r\n\r\n"},
        {"second marker line is a footer line", "<!-- word text -->\r\n<!-- word text -->",
         "\r\n\r\nT\r\n<!-- word text -->\r\n\r\n"},
        {"marker as last line", "H\r\n<!-- word text -->", "H\r\n\r\n\r\nT\r\n\r\n"},
        {"lone LF and lone CR end lines", "A\nB\r<!-- word text -->\nC",
         "A\r\nB\r\n\r\n\r\nT\r\nC\r\n\r\n"},
    };
    for (const Case& c : cases) {
        write(c.content);
        ConversionInput input;
        input.rules.txtTemplate = path_.string();
        testing::RecordingReporter reporter;
        EXPECT_TRUE(ReadTemplate(input.rules, input.frame, reporter)) << c.name;
        EXPECT_TRUE(reporter.messages.empty()) << c.name;
        EXPECT_EQ(FrameWithTemplate(input.frame, "T"), c.expected) << c.name;
    }
}

// The marker must match exactly and with the same case. A failed read reports one message, clears
// txtTemplate and the frame, and leaves framing as for no template: "T" + "\r\n".
TEST_F(TemplateFile, UnusableFilesLeaveNoTemplateInForce) {
    const std::string missing = (folder_ / "no-such.txt").string();
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: the file does not exist
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "Template \"" + missing + "\" not found!"},
        {"no marker line", "<!-- WORD TEXT -->\r\n<!--  word text -->",
         "File not loaded - This file is not usefull as template. Please read the manual!"},
        {"empty file", "",
         "File not loaded - This file is not usefull as template. Please read the manual!"},
    };
    for (const Case& c : cases) {
        ConversionInput input;
        // A template read earlier must not stay in force.
        write("H\r\n<!-- word text -->\r\n");
        input.rules.txtTemplate = path_.string();
        testing::RecordingReporter reporter;
        // This first read must succeed, so the failed read that follows has a loaded template to
        // clear.
        ASSERT_TRUE(ReadTemplate(input.rules, input.frame, reporter));
        if (c.content) {
            write(*c.content);
        } else {
            input.rules.txtTemplate = missing;
        }
        EXPECT_FALSE(ReadTemplate(input.rules, input.frame, reporter)) << c.name;
        EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(input.rules.txtTemplate, "") << c.name;
        EXPECT_EQ(input.frame.count, 0) << c.name;
        EXPECT_EQ(FrameWithTemplate(input.frame, "T"), "T\r\n") << c.name;
    }
}

}  // namespace
}  // namespace tagloom
