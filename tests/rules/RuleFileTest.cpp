/*
 * Exercises the positional ".rul" format: 357 lines ending in CR LF, made of a 12-line head, 16
 * style rows of 20 lines each, a 16-line tail of switches and texts, and 9 reserved lines. The
 * tests save a busy rule set and read it back, check where each value lands, and see how
 * truncated, damaged or oddly encoded files are handled. A failed load or save must change neither
 * the rule set nor the file on disk. ParseRuleFile works on text, while SaveRuleFile and
 * LoadRuleFile add encoding, file access and the txtRuleset path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/FileRead.h"
#include "rules/RuleFile.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

// Splits on CR LF only and expects the text to end with one, so a missing final line end makes the
// check fail; a lone LF stays inside its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

// Rebuilds a file from the first count lines, each followed by end, so a count of 332 gives a file
// that stops right after the rows.
std::string join(const std::vector<std::string>& lines, std::size_t count, const char* end) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += lines[i] + end;
    return text;
}

// A rule set with every stored setting away from its default.
RuleSet busyRules() {
    RuleSet rules;
    rules.txtRootElement = "html";
    rules.txtTemplate = "/tmp/tpl.txt";
    rules.chkSpecial = 1;
    rules.cmbSpezialLineBreak = "lb";
    rules.cmbSpecialItalics = "em";
    rules.cmbSpecialBold = "strong";
    rules.cmbSpezialUnderline = "u";
    rules.chkUml = 1;
    rules.cmbSpecialSmallCaps = "sc";
    rules.chkFussnote = 1;
    rules.cmbFussnoteTag = "fn";
    rules.cmbFussnoteNr = "nr";
    rules.chkFussnoteNr = 1;
    // Each row differs: r % 5 spreads levels over 1 to 5 and picks the filled slot, and every
    // fourth row's slot is dynamic. Row 4, for example, gets level 5 and a dynamic slot 5.
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        StyleRule& row = rules.row(r);
        row.styleName = "Style " + std::to_string(r);
        row.tagText = "t" + std::to_string(r);
        row.level = std::to_string(1 + r % 5);
        row.ignoreText = static_cast<std::int16_t>(r % 2);
        row.childElement = r % 3 == 0 ? "span" : "";
        row.slot(1 + r % 5) = {"a" + std::to_string(r), "v" + std::to_string(r),
                               static_cast<std::int16_t>(r % 4 == 0 ? -1 : 0)};
    }
    rules.row(7).styleName = "Überschrift 1";
    rules.mnuWhitespace = 0;
    rules.mnuIgnoreEmptyP = -1;
    rules.chkHyperlinks = 1;
    rules.cmbHyperlinks = "link";
    rules.txtHyperlinkAttribute = "src";
    rules.txtHyperlinkReplace = ".xml";
    rules.chkLists = 1;
    rules.txtListTag = "ul class=\"x\"";
    rules.txtListItem = "item";
    rules.chkInsertBefore = 1;
    rules.txtTagA = "h2";
    rules.txtTagB = "anchor";
    rules.txtAt1 = "n1";
    rules.txtAt2 = "n2";
    rules.chkAutoIncrement = 1;
    rules.txtAttValue = "mark";
    return rules;
}

// Supplies dir_, a folder for the test's files, and write(name, text), which creates a file there
// and returns its path.
class RuleFileTest : public testing::FolderTest {};

TEST_F(RuleFileTest, SaveWritesTheFixedLayout) {
    RuleSet rules = busyRules();
    const std::string path = (dir_ / "busy.rul").string();
    SaveRuleFile(path, rules);
    // A successful save records the path as the rule set's current file.
    EXPECT_EQ(rules.txtRuleset, path);

    // Number lines hold a sign or blank, the digits and a trailing blank, so 1 is written " 1 "
    // and -1 is written "-1 ".
    const std::vector<std::string> lines = linesOf(DecodeRuleFile(ReadWholeFile(path)));
    ASSERT_EQ(lines.size(), 357u);
    EXPECT_EQ(lines[0], "html");
    EXPECT_EQ(lines[2], " 1 ");
    EXPECT_EQ(lines[9], "fn");
    EXPECT_EQ(lines[11], " 1 ");
    // Row 4 (lines 73..92): child, style, tag, level, ignore flag, then slot 1 at offset 5.
    const std::size_t row4 = 12 + 20 * 3;
    EXPECT_EQ(lines[row4 + 1], "Style 4");
    EXPECT_EQ(lines[row4 + 3], " 5 ");
    EXPECT_EQ(lines[row4 + 4], " 0 ");
    EXPECT_EQ(lines[row4 + 5], "");  // slot 1 unused; row 4 fills slot 5, offsets 17..19
    EXPECT_EQ(lines[row4 + 17], "a4");
    EXPECT_EQ(lines[row4 + 18], "v4");
    EXPECT_EQ(lines[row4 + 19], "-1 ");
    EXPECT_EQ(lines[332], " 0 ");  // whitespace menu not ticked
    EXPECT_EQ(lines[333], "-1 ");  // empty paragraphs ignored
    EXPECT_EQ(lines[347], "mark");
    // The nine reserved lines after the attribute value hold the fixed texts "17" to "25".
    for (int n = 17; n <= 25; ++n) EXPECT_EQ(lines[348 + n - 17], std::to_string(n));

    // Footnotes off: line 10 is empty whatever the tag field holds.
    rules.chkFussnote = 0;
    EXPECT_EQ(linesOf(FormatRuleFile(rules))[9], "");
}

TEST_F(RuleFileTest, RoundTripGivesBackEverySetting) {
    RuleSet saved = busyRules();
    const std::string path = (dir_ / "busy.rul").string();
    SaveRuleFile(path, saved);

    RuleSet loaded;
    LoadRuleFile(path, loaded);
    EXPECT_EQ(FormatRuleFile(loaded), FormatRuleFile(saved));
    EXPECT_EQ(loaded.chkFussnote, 1);
    EXPECT_EQ(loaded.row(7).styleName, "Überschrift 1");
    EXPECT_EQ(loaded.row(4).slot(5).dynamic, -1);
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        // summaryText is not stored in the file; loading rebuilds it from the row's fields.
        EXPECT_EQ(loaded.row(r).summaryText, SummaryText(saved.row(r))) << r;
    }
    // Loading twice changes nothing more.
    LoadRuleFile(path, loaded);
    EXPECT_EQ(FormatRuleFile(loaded), FormatRuleFile(saved));
    EXPECT_EQ(loaded.row(3).summaryText, SummaryText(saved.row(3)));
}

TEST_F(RuleFileTest, TailSwitchesOnlySwitchOn) {
    RuleSet off = busyRules();
    off.chkHyperlinks = off.chkLists = off.chkInsertBefore = off.chkAutoIncrement = 0;
    off.mnuWhitespace = -1;
    off.mnuIgnoreEmptyP = 0;
    // In this file the hyperlink, list, insert-before and counter switches are 0, and both menu
    // items hold values opposite to the window's.
    const std::string text = FormatRuleFile(off);

    RuleSet window;  // the window's own settings, switched on
    window.chkHyperlinks = 1;
    window.cmbHyperlinks = "wa";
    window.chkLists = 1;
    window.txtListTag = "wl";
    window.chkAutoIncrement = 0;
    window.mnuWhitespace = 0;
    window.mnuIgnoreEmptyP = -1;
    // A tail switch that reads 0 leaves the window's switch and the texts behind it as they were,
    // so txtTagA keeps its default. The attribute value line is read whatever the switches say.
    ParseRuleFile(text, "off.rul", window);
    EXPECT_EQ(window.chkHyperlinks, 1);
    EXPECT_EQ(window.cmbHyperlinks, "wa");  // line 336 dropped
    EXPECT_EQ(window.chkLists, 1);
    EXPECT_EQ(window.txtListTag, "wl");
    EXPECT_EQ(window.chkInsertBefore, 0);
    EXPECT_EQ(window.txtTagA, "h1");
    EXPECT_EQ(window.chkAutoIncrement, 0);
    // The two menu items switch both ways.
    EXPECT_EQ(window.mnuWhitespace, -1);
    EXPECT_EQ(window.mnuIgnoreEmptyP, 0);
    EXPECT_EQ(window.txtAttValue, "mark");
}

TEST_F(RuleFileTest, ShortFilesKeepWhatTheyDoNotHold) {
    const std::vector<std::string> lines = linesOf(FormatRuleFile(busyRules()));
    RuleSet fresh;
    fresh.txtAttValue = "kept";

    RuleSet rules = fresh;  // 332 lines: head and rows only
    // A file may stop after its 332nd or its 347th line. The parts it lacks keep the rule set's
    // values, here the defaults and "kept".
    ParseRuleFile(join(lines, 332, "\r\n"), "short.rul", rules);
    EXPECT_EQ(rules.row(16).tagText, "t16");
    EXPECT_EQ(rules.chkHyperlinks, 0);
    EXPECT_EQ(rules.mnuWhitespace, -1);
    EXPECT_EQ(rules.txtAttValue, "kept");

    rules = fresh;  // 347 lines: everything but the attribute value
    ParseRuleFile(join(lines, 347, "\r\n"), "short.rul", rules);
    EXPECT_EQ(rules.chkHyperlinks, 1);
    EXPECT_EQ(rules.txtAt2, "n2");
    EXPECT_EQ(rules.txtAttValue, "kept");

    rules = fresh;  // lines after 357 are ignored
    ParseRuleFile(join(lines, 357, "\r\n") + "extra\r\nmore\r\n", "long.rul", rules);
    EXPECT_EQ(rules.txtAttValue, "mark");
}

TEST_F(RuleFileTest, MalformedFilesNameTheLineAndChangeNothing) {
    const std::vector<std::string> good = linesOf(FormatRuleFile(busyRules()));
    struct Case {
        std::size_t lineCount;    // how many of the good lines the file holds
        std::size_t changedLine;  // 1-based, 0: none
        const char* changedText;
        int errorLine;
        const char* reasonPart;
    };
    // Strict lines fail on a non-number or an out-of-range value. A short file fails at its first
    // missing line unless it stops at one of the two allowed ends, so files of 331, 333, 346, 348
    // and 356 lines all fail. Every message starts with the file name and the 1-based line.
    const Case cases[] = {
        {357, 16, " 7 ", 16, "level of row 1 as 1 to 5"},
        {357, 16, " 0 ", 16, "level of row 1 as 1 to 5"},
        {357, 36, "x", 36, "level of row 2 as a whole number, found \"x\""},
        {357, 36, " 2.5 ", 36, "as a whole number"},
        {357, 3, " 2 ", 3, "hard-format switch as 0 or 1"},
        {357, 17, "", 17, "ignore-text flag of row 1"},
        {357, 20, "yes", 20, "dynamic flag of attribute slot 1 of row 1"},
        {0, 0, "", 1, "ends after line 0; expected the root element name"},
        {200, 0, "", 201, "ends after line 200"},
        {331, 0, "", 332, "slot 5 of row 16"},
        {333, 0, "", 334, "empty-paragraph switch"},
        {346, 0, "", 347, "counter switch"},
        {348, 0, "", 349, "reserved line 17"},
        {356, 0, "", 357, "reserved line 25"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = good;
        if (c.changedLine) lines[c.changedLine - 1] = c.changedText;
        RuleSet rules;
        rules.txtRootElement = "untouched";
        try {
            ParseRuleFile(join(lines, c.lineCount, "\r\n"), "bad.rul", rules);
            ADD_FAILURE() << "no error for line " << c.changedLine << ", " << c.lineCount;
        } catch (const RuleFileError& e) {
            EXPECT_EQ(e.file(), "bad.rul");
            EXPECT_EQ(e.line(), c.errorLine) << e.what();
            EXPECT_NE(e.reason().find(c.reasonPart), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(
                          "bad.rul: line " + std::to_string(c.errorLine) + ": ", 0),
                      0u);
        }
        // These checks after the catch show that the parse stores nothing unless the whole file
        // reads without error.
        EXPECT_EQ(rules.txtRootElement, "untouched");
        EXPECT_EQ(rules.row(1).styleName, "");
    }
}

TEST_F(RuleFileTest, NumberLinesStrictAndLenient) {
    std::vector<std::string> lines = linesOf(FormatRuleFile(RuleSet()));
    lines[15] = "\t3\t";  // strict: blanks and tabs around the number are fine
    lines[16] = "+1";
    lines[19] = " 5 ";       // any non-zero dynamic flag is dynamic
    lines[11] = "1 apples";  // lenient: the leading number counts
    lines[332] = "garbage";  // lenient: no number counts as 0, so not ticked
    lines[334] = "  1xyz";
    lines[338] = "-";
    RuleSet rules;
    // Strict lines accept blanks, tabs or a plus sign around the number. Lenient switch lines take
    // a leading number and count text without one as 0, so "  1xyz" ticks hyperlinks and "-"
    // leaves lists off.
    ParseRuleFile(join(lines, 357, "\r\n"), "n.rul", rules);
    EXPECT_EQ(rules.row(1).level, "3");
    EXPECT_EQ(rules.row(1).ignoreText, 1);
    EXPECT_EQ(rules.row(1).slot(1).dynamic, -1);
    EXPECT_EQ(rules.chkFussnoteNr, 1);
    EXPECT_EQ(rules.mnuWhitespace, 0);
    EXPECT_EQ(rules.chkHyperlinks, 1);
    EXPECT_EQ(rules.chkLists, 0);
}

TEST_F(RuleFileTest, FootnotePlaceholders) {
    struct Case {
        const char* line10;
        const char* line11;
        const char* tag;
        int on;
        const char* nr;
    };
    for (const Case& c : {Case{"dummy3", "dummy4", "", 0, ""}, Case{"", "n", "", 0, "n"},
                          Case{"note", "dummy4", "note", 1, ""}}) {
        std::vector<std::string> lines = linesOf(FormatRuleFile(RuleSet()));
        lines[9] = c.line10;
        lines[10] = c.line11;
        RuleSet rules;
        // The switch starts opposite to the expected value, so the result shows the file set it.
        rules.chkFussnote = 1 - c.on;
        ParseRuleFile(join(lines, 357, "\r\n"), "f.rul", rules);
        EXPECT_EQ(rules.cmbFussnoteTag, c.tag) << c.line10;
        EXPECT_EQ(rules.chkFussnote, c.on) << c.line10;
        EXPECT_EQ(rules.cmbFussnoteNr, c.nr) << c.line11;
    }
    // Footnotes on with an empty tag come back off.
    RuleSet on;
    on.chkFussnote = 1;
    on.cmbFussnoteTag = "";
    RuleSet back;
    ParseRuleFile(FormatRuleFile(on), "f.rul", back);
    EXPECT_EQ(back.chkFussnote, 0);
}

// A file is stored in Windows-1252 only when every text has a code there and its bytes would not
// read back as different UTF-8 text; otherwise the whole file is UTF-8. Loading undoes either
// choice.
TEST_F(RuleFileTest, EncodingIsWindows1252WhenEverythingFits) {
    struct Case {
        const char* styleName;  // UTF-8
        const char* fileBytes;  // how the style line is stored
    };
    const Case cases[] = {
        {"Plain", "Plain"},
        {"Überschrift 1", "\334berschrift 1"},  // octal: Ü is 0xDC in Windows-1252
        {"Price € – note", "Price \x80 \x96 note"},
        {"标题", "标题"},      // no Windows-1252 code: UTF-8
        {"Café Ω", "Café Ω"},  // one letter without a code makes the whole file UTF-8
        // "Ã¼" fits Windows-1252, but its bytes C3 BC would read back as "ü": kept as UTF-8.
        {"\xC3\x83\xC2\xBC", "\xC3\x83\xC2\xBC"},
    };
    for (const Case& c : cases) {
        RuleSet rules;
        rules.row(2).styleName = c.styleName;
        const std::string path = (dir_ / "enc.rul").string();
        SaveRuleFile(path, rules);
        // The row 2 style name is searched between CR LF line ends, so the match is the stored
        // bytes of that one line.
        const std::string bytes = ReadWholeFile(path);
        EXPECT_NE(bytes.find(std::string("\r\n") + c.fileBytes + "\r\n"), std::string::npos)
            << c.styleName;
        RuleSet loaded;
        LoadRuleFile(path, loaded);
        EXPECT_EQ(loaded.row(2).styleName, c.styleName);
    }
}

TEST_F(RuleFileTest, ReaderAcceptsLfLineEndsAndAByteOrderMark) {
    const std::vector<std::string> lines = linesOf(FormatRuleFile(busyRules()));
    RuleSet lf;
    ParseRuleFile(join(lines, 357, "\n"), "lf.rul", lf);
    EXPECT_EQ(FormatRuleFile(lf), FormatRuleFile(busyRules()));
    RuleSet bom;
    // A leading UTF-8 byte order mark is skipped, so the first line still reads as "html".
    ParseRuleFile("\xEF\xBB\xBF" + join(lines, 357, "\r\n"), "bom.rul", bom);
    EXPECT_EQ(bom.txtRootElement, "html");
    // The last line may lack its line end.
    RuleSet open;
    std::string text = join(lines, 357, "\r\n");
    // Dropping the final CR LF leaves the attribute value line without a line end, and it is still
    // read.
    text.resize(text.size() - 2);
    ParseRuleFile(text, "open.rul", open);
    EXPECT_EQ(open.txtAttValue, "mark");
}

TEST_F(RuleFileTest, SaveFailuresLeaveTheOldFile) {
    const std::string path = write("old.rul", "old content");
    RuleSet rules;
    rules.row(3).styleName = "two\nlines";
    try {
        SaveRuleFile(path, rules);
        ADD_FAILURE() << "a line break was saved";
    } catch (const RuleFileError& e) {
        EXPECT_EQ(e.line(), 54);  // row 3's style name
        EXPECT_NE(e.reason().find("style name of row 3"), std::string::npos);
    }
    EXPECT_EQ(ReadWholeFile(path), "old content");
    EXPECT_EQ(rules.txtRuleset, "");

    rules.row(3).styleName = "fine";
    EXPECT_THROW(SaveRuleFile((dir_ / "missing" / "x.rul").string(), rules), RuleFileError);
    SaveRuleFile(path, rules);
    EXPECT_EQ(linesOf(ReadWholeFile(path)).size(), 357u);
    // After a good save only the one file remains in dir_, so nothing written along the way is
    // left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
}

TEST_F(RuleFileTest, LoadErrorsNameTheFile) {
    RuleSet rules;
    const std::string missing = (dir_ / "nope.rul").string();
    try {
        LoadRuleFile(missing, rules);
        ADD_FAILURE();
    } catch (const RuleFileError& e) {
        EXPECT_EQ(e.file(), missing);
        EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
    }
    // A three-line file fails at its third line, where the hard-format switch must be a whole
    // number. The message is the path, the line and the reason.
    const std::string bad = write("bad.rul", "body\r\n\r\nx\r\n");
    try {
        LoadRuleFile(bad, rules);
        ADD_FAILURE();
    } catch (const RuleFileError& e) {
        EXPECT_EQ(std::string(e.what()), bad +
                                             ": line 3: expected the hard-format switch as a "
                                             "whole number, found \"x\"");
    }
    EXPECT_EQ(rules.txtRuleset, "");
}

TEST(RuleFileExample, ShippedExampleIsInTheExactFormat) {
    const std::string path = std::string(TAGLOOM_SOURCE_DIR) + "/data/examples/example.rul";
    RuleSet rules;
    LoadRuleFile(path, rules);
    // Byte equality shows the shipped example uses exactly the layout, number format and encoding
    // a save produces.
    EXPECT_EQ(EncodeRuleFile(FormatRuleFile(rules)), ReadWholeFile(path))
        << "example.rul differs from what a save writes";
}

}  // namespace
}  // namespace tagloom
