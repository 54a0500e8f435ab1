/*
 * Tests the TOML form of a rule file against the positional ".rul" form. Random rule sets go
 * through both forms and back without loss. A hand-written file shows that stored settings it
 * omits take their defaults. Bad files must give a line, a column and a reason and leave the rule
 * set unchanged. The form is told from the content, not the file name, both when loading and in
 * ConvertRuleFile.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/FileRead.h"
#include "rules/RuleFile.h"
#include "rules/RuleToml.h"
#include "support/TempFolder.h"

namespace tagloom {
namespace {

namespace fs = std::filesystem;

// Rule sets the window can produce: any single-line texts, levels 1 to 5, each switch in
// the two states the program gives it. Style names repeat and stay empty now and then, and
// rows keep attributes after their style name is gone.
class RandomRules {
public:
    explicit RandomRules(unsigned seed) : random_(seed) {}

    // One row in four is left at its defaults. Names are "Heading 1" in 2 draws of 12, so
    // duplicates appear, and empty in 1 draw of 12. Each slot is filled one time in three.
    RuleSet next() {
        RuleSet rules;
        rules.txtRootElement = text();
        rules.txtTemplate = text();
        rules.chkSpecial = bit();
        rules.cmbSpezialLineBreak = text();
        rules.cmbSpecialItalics = text();
        rules.cmbSpecialBold = text();
        rules.cmbSpezialUnderline = text();
        rules.chkUml = bit();
        rules.cmbSpecialSmallCaps = text();
        rules.chkFussnote = bit();
        // One time in eight the footnote fields get "dummy3" or "dummy4", texts a ".rul" reads
        // with a special meaning.
        rules.cmbFussnoteTag = pick(8) == 0 ? "dummy3" : text();
        rules.cmbFussnoteNr = pick(8) == 0 ? "dummy4" : text();
        rules.chkFussnoteNr = bit();
        for (StyleRule& row : rules.rows) {
            if (pick(4) == 0) continue;
            const int name = pick(12);
            row.styleName = name == 0 ? "" : name < 3 ? "Heading 1" : text();
            row.tagText = text();
            row.level = std::to_string(1 + pick(5));
            row.ignoreText = static_cast<std::int16_t>(bit());
            row.childElement = pick(3) == 0 ? text() : "";
            for (AttributeRule& slot : row.attributes) {
                if (pick(3) != 0) continue;
                // Dynamic flags, like the two menu items below, take 0 or -1, while the switches
                // take 0 or 1.
                slot = {text(), text(), static_cast<std::int16_t>(-bit())};
            }
        }
        rules.mnuWhitespace = -bit();
        rules.mnuIgnoreEmptyP = -bit();
        rules.chkHyperlinks = bit();
        rules.cmbHyperlinks = text();
        rules.txtHyperlinkAttribute = text();
        rules.txtHyperlinkReplace = text();
        rules.chkLists = bit();
        rules.txtListTag = text();
        rules.txtListItem = text();
        rules.chkInsertBefore = bit();
        rules.txtTagA = text();
        rules.txtTagB = text();
        rules.txtAt1 = text();
        rules.txtAt2 = text();
        rules.chkAutoIncrement = bit();
        rules.txtAttValue = text();
        return rules;
    }

private:
    // Uniform over 0 to n - 1, with both ends included.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int bit() { return pick(2); }

    // Pieces that trouble one form or the other: quotes and backslashes (TOML escapes),
    // comment and table marks, control characters, Windows-1252 letters and their C1
    // stand-ins, letters beyond it, a number where a ".rul" has its number lines.
    std::string text() {
        static const std::vector<std::string> pieces = {"p",
                                                        "section",
                                                        "Heading 1",
                                                        " ",
                                                        "ol type=\"A\"",
                                                        "it's",
                                                        "a\\b",
                                                        "#",
                                                        "[x]",
                                                        "k = v",
                                                        "\t",
                                                        "\x01",
                                                        "\x7F",
                                                        "\xC3\xBC",
                                                        "\xE2\x82\xAC",
                                                        "\xC2\x81",
                                                        "\xC2\xA0",
                                                        "\xE6\x97\xA5\xE6\x9C\xAC",
                                                        "\xF0\x9F\x98\x80",
                                                        "'''",
                                                        "\"\"\"",
                                                        " 1 ",
                                                        "-1 ",
                                                        "17"};
        std::string text;
        // Zero to three pieces, so an empty text is common; pick(24) covers all 24 pieces.
        for (int n = pick(4); n > 0; --n) text += pieces[static_cast<std::size_t>(pick(24))];
        return text;
    }

    // Seeded in the constructor, so every run draws the same sequence of rule sets.
    std::mt19937 random_;
};

TEST(RuleToml, RandomRuleSetsConvertWithoutLoss) {
    RandomRules random(20240601);
    for (int i = 0; i < 300; ++i) {
        const RuleSet rules = random.next();
        SCOPED_TRACE("rule set " + std::to_string(i));

        // The .rul bytes are read and written as TOML, then read again and written as .rul, and
        // must match the first bytes exactly.
        const std::string rul = RuleFileBytes(rules, RuleFileForm::Rul, "a.rul");
        ASSERT_EQ(RuleFileFormOf(rul), RuleFileForm::Rul);
        const std::string toml =
            RuleFileBytes(ReadRuleFileContent(rul, "a.rul"), RuleFileForm::Toml, "a.toml");
        ASSERT_EQ(RuleFileFormOf(toml), RuleFileForm::Toml) << toml;
        const RuleSet fromToml = ReadRuleFileContent(toml, "a.toml");
        ASSERT_EQ(RuleFileBytes(fromToml, RuleFileForm::Rul, "b.rul"), rul) << toml;

        // The other way: a TOML file, to ".rul" and back, states every value it stated.
        const std::string original = FormatRuleToml(rules);
        const std::string back = FormatRuleToml(ReadRuleFileContent(
            RuleFileBytes(ReadRuleFileContent(original, "c.toml"), RuleFileForm::Rul, "c.rul"),
            "c.rul"));
        ASSERT_EQ(back, original);
        // And the file loads as the rule set it was written from.
        RuleSet loaded;
        // Keep loads the placeholder texts as stated. Without it, as the hand-written test shows,
        // a footnote tag of "dummy3" comes back empty with footnotes off.
        ParseRuleToml(original, "c.toml", loaded, StoredPlaceholders::Keep);
        EXPECT_EQ(FormatRuleFile(loaded), FormatRuleFile(rules));
        for (int r = 1; r <= RuleSet::kRows; ++r) {
            EXPECT_EQ(loaded.row(r).summaryText, SummaryText(rules.row(r))) << "row " << r;
        }
    }
}

TEST(RuleToml, HandWrittenFileLoadsOverTheDefaults) {
    RuleSet rules;  // a window with settings of an earlier rule set
    rules.txtRootElement = "old";
    rules.chkHyperlinks = 1;
    rules.chkMergeTags = 0;
    rules.row(9).styleName = "Old";
    rules.row(9).slot(2).name = "x";
    rules.txtRuleset = "earlier.rul";

    const std::string text = R"(# a short rule set
root = "article"
[footnotes]
tag = "dummy3"
[styles."Title"]
tag = "title"
[styles.'Heading 1']
tag = "section"
level = 2
child = "head"
attributes = [{ name = "class", value = "intro" }, {}, { name = "id", dynamic = true }]
[styles.Quote]
row = 7
tag = "q"
ignore_text = true
[[extra_rows]]
row = 16
tag = "p"
)";
    // Styles fill rows in file order unless a row is given: "Title" takes row 1, 'Heading 1' takes
    // row 2, Quote asks for row 7, and the extra_rows entry fills row 16 with no style name. An
    // empty {} in attributes leaves slot 2 empty.
    ParseRuleToml(text, "short.toml", rules);
    EXPECT_EQ(rules.txtRootElement, "article");
    EXPECT_EQ(rules.chkHyperlinks, 0);  // left out: the default, not the window's value
    EXPECT_EQ(rules.chkMergeTags, 0);   // not a stored setting
    EXPECT_EQ(rules.txtRuleset, "earlier.rul");
    // The footnote tag "dummy3" is read as no tag, so footnotes end up off and the tag empty.
    EXPECT_EQ(rules.chkFussnote, 0);
    EXPECT_EQ(rules.cmbFussnoteTag, "");
    EXPECT_EQ(rules.row(1).styleName, "Title");
    // A style without a level gets "1".
    EXPECT_EQ(rules.row(1).level, "1");
    const StyleRule& heading = rules.row(2);
    EXPECT_EQ(heading.styleName, "Heading 1");
    EXPECT_EQ(heading.tagText, "section");
    EXPECT_EQ(heading.level, "2");
    EXPECT_EQ(heading.slot(3).name, "id");
    EXPECT_TRUE(heading.slot(3).isDynamic());
    // The summary is rebuilt on load, and the dynamic id slot has no value, so it shows as id=''.
    EXPECT_EQ(heading.summaryText, "class='intro' id=''  In Child: head");
    EXPECT_EQ(rules.FindRuleRow("Quote"), 7);
    EXPECT_EQ(rules.row(7).summaryText, " ignore text ");
    EXPECT_EQ(rules.row(9).styleName, "");  // rows the file does not fill are empty
    EXPECT_EQ(rules.row(9).slot(2).name, "");
    EXPECT_EQ(rules.row(16).tagText, "p");
}

TEST(RuleToml, ErrorsNameLineColumnAndKeyAndChangeNothing) {
    struct Case {
        const char* text;
        int line, column;
        const char* reason;
    };
    // Positions are 1-based and point at the offending key or value. In the overflow case styles.B
    // follows the explicit row 16, so it would take row 17, and the error is reported at B in its
    // header. Unknown names get the nearest known one as a suggestion, and type errors name the
    // dotted path and the type found.
    const Case cases[] = {
        {"root = \"body\n", 1, 13, "not valid TOML: "},
        {"root = \"a\"\n[styles.T]\ntag = \"title\r\n", 3, 13, "(the closing quote is missing)"},
        {"[styles.T]\ntag = title\n", 2, 8, "(a text goes in quotes: \"title\")"},
        {"root = \"a\"\nrot = \"b\"\n", 2, 1, "unknown key \"rot\"; did you mean \"root\"?"},
        {"[hyperlink]\nenabled = true\n", 1, 2, "unknown table \"hyperlink\"; did you mean"},
        {"[styles.\"H 1\"]\ntga = \"h1\"\n", 2, 1,
         "unknown key \"tga\" in [styles.\"H 1\"]; did you mean \"tag\"?"},
        {"[styles.H]\nlevel = \"2\"\n", 2, 9,
         "styles.\"H\".level: expected a whole number from 1 to 5, found a text"},
        {"[styles.H]\nlevel = 7\n", 2, 9,
         "styles.\"H\".level: expected a whole number from 1 to 5, found 7"},
        {"[hyperlinks]\nenabled = 1\n", 2, 11,
         "hyperlinks.enabled: expected true or false, found a whole number"},
        {"root = [\"a\"]\n", 1, 8, "root: expected a text in quotes, found a list"},
        {"styles = 3\n", 1, 10, "styles: expected a table, found a whole number"},
        {"[styles.H]\nattributes = [{}, {}, {}, {}, {}, { name = \"f\" }]\n", 2, 35,
         "attributes: a row holds at most 5 attributes"},
        {"[styles.H]\nattributes = [{ nmae = \"x\" }]\n", 2, 17,
         "unknown key \"nmae\" in styles.\"H\".attributes (attribute 1); did you mean \"name\"?"},
        {"[styles.A]\nrow = 3\n[styles.B]\nrow = 3\n", 3, 9,
         "styles.\"B\" asks for row 3, which styles.\"A\" (line 1) already fills"},
        {"[styles.A]\nrow = 16\n[styles.B]\n", 3, 9,
         "styles.\"B\" would fill row 17, but a rule set has 16 rows"},
        {"[[extra_rows]]\ntag = \"p\"\n", 1, 1, "extra_rows (entry 1): needs row = 1 to 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RuleSet rules;
        rules.txtRootElement = "kept";
        rules.row(1).styleName = "Kept";
        try {
            ParseRuleToml(c.text, "bad.toml", rules);
            ADD_FAILURE() << "loaded";
        } catch (const RuleFileError& e) {
            EXPECT_EQ(e.file(), "bad.toml");
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.column(), c.column);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
        }
        // The parse fails before anything is stored, so the values set above remain.
        EXPECT_EQ(rules.txtRootElement, "kept");
        EXPECT_EQ(rules.row(1).styleName, "Kept");
    }
}

TEST(RuleToml, FormIsToldByContent) {
    struct Case {
        std::string text;
        RuleFileForm form;
    };
    RuleSet odd;  // a root element name that reads like TOML still gives a ".rul"
    odd.txtRootElement = "[styles]";
    // Table headers, quoted keys, dotted keys with blanks and key = value lines, even with an
    // unquoted value, mark TOML after any byte order mark, blank lines and comments. Empty text, a
    // lone comment or a plain first line stays .rul, and so does a whole .rul whose first line
    // looks like a header.
    const Case cases[] = {
        {"", RuleFileForm::Rul},
        {"body\r\n\r\n 0 \r\n", RuleFileForm::Rul},  // short and damaged: a ".rul" to report
        {RuleFileBytes(odd, RuleFileForm::Rul, "odd.rul"), RuleFileForm::Rul},
        {"\xEF\xBB\xBF# comment\n\n  root = \"x\"\n", RuleFileForm::Toml},
        {"[styles.\"Heading 1\"]\n", RuleFileForm::Toml},
        {"\"root\" = \"x\"", RuleFileForm::Toml},
        {"styles . 'H 1' . tag = \"h1\"", RuleFileForm::Toml},
        {"# only a comment\n", RuleFileForm::Rul},
        {"body = html\r\n", RuleFileForm::Toml},
        {"Heading 1\r\n", RuleFileForm::Rul},
    };
    for (const Case& c : cases) EXPECT_EQ(RuleFileFormOf(c.text), c.form) << c.text;
}

class RuleTomlFiles : public testing::FolderTest {};

TEST_F(RuleTomlFiles, LoadAndSaveEitherFormWhateverTheName) {
    RuleSet rules;
    rules.row(1).styleName = "Title";
    rules.row(1).tagText = "h1";
    const std::string tomlAsRul = (dir_ / "readable.rul").string();
    // A TOML file saved under a .rul name and a .rul text written under a .toml name must each
    // load in their real form.
    SaveRuleFile(tomlAsRul, rules, RuleFileForm::Toml);
    const std::string rulAsToml = write("positional.toml", FormatRuleFile(rules));

    for (const std::string& path : {tomlAsRul, rulAsToml}) {
        RuleSet loaded;
        // LoadRuleFile returns the form it found and records the path in txtRuleset.
        const RuleFileForm form = LoadRuleFile(path, loaded);
        EXPECT_EQ(form, path == tomlAsRul ? RuleFileForm::Toml : RuleFileForm::Rul);
        EXPECT_EQ(loaded.FindTagForStyle("Title"), "h1");
        EXPECT_EQ(loaded.txtRuleset, path);
    }
}

TEST_F(RuleTomlFiles, ConvertRefusesWhatDoesNotFitAndWritesNothing) {
    const std::string multiLine = write("m.toml", "[styles.A]\ntag = \"h1\\nh2\"\n");
    const std::string target = (dir_ / "m.rul").string();
    try {
        // A tag with a line break fits TOML but not a .rul line, so the error names the target and
        // nothing is written.
        ConvertRuleFile(multiLine, target);
        ADD_FAILURE();
    } catch (const RuleFileError& e) {
        EXPECT_EQ(e.file(), target);
        EXPECT_NE(e.reason().find("cannot store the tag of row 1: it holds a line break"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(target));

    const std::string seventeen = [] {
        std::string text;
        for (int i = 1; i <= 17; ++i) text += "[styles.S" + std::to_string(i) + "]\n";
        return text;
    }();
    // Seventeen styles overflow the 16 rows, and the .txt target fails as well; m.rul is still
    // absent after all of these.
    EXPECT_THROW(ConvertRuleFile(write("17.toml", seventeen), target), RuleFileError);
    EXPECT_THROW(ConvertRuleFile(multiLine, (dir_ / "m.txt").string()), RuleFileError);
    EXPECT_FALSE(fs::exists(target));

    // A ".rul" keeps the fields behind a switch that is off when it goes to TOML and back.
    RuleSet off;
    off.cmbHyperlinks = "link";
    off.chkAutoIncrement = 0;
    const std::string rul = write("off.rul", RuleFileBytes(off, RuleFileForm::Rul, "off.rul"));
    ConvertRuleFile(rul, (dir_ / "off.toml").string());
    ConvertRuleFile((dir_ / "off.toml").string(), (dir_ / "back.rul").string());
    EXPECT_EQ(ReadWholeFile(dir_ / "back.rul"), ReadWholeFile(rul));
    EXPECT_NE(ReadWholeFile(dir_ / "off.toml").find("tag = \"link\""), std::string::npos);
}

TEST(RuleTomlExample, BothFormsOfTheExampleHoldTheSameRuleSet) {
    const fs::path examples = fs::path(TAGLOOM_SOURCE_DIR) / "data" / "examples";
    RuleSet fromRul, fromToml;
    EXPECT_EQ(LoadRuleFile((examples / "example.rul").string(), fromRul), RuleFileForm::Rul);
    EXPECT_EQ(LoadRuleFile((examples / "example.tagloom.toml").string(), fromToml),
              RuleFileForm::Toml);
    // The two example files must hold the same rule set, compared through both the .rul and the
    // TOML rendering.
    EXPECT_EQ(FormatRuleFile(fromToml), FormatRuleFile(fromRul));
    EXPECT_EQ(FormatRuleToml(ReadRuleFileContent(ReadWholeFile(examples / "example.tagloom.toml"),
                                                 "example.tagloom.toml")),
              FormatRuleToml(
                  ReadRuleFileContent(ReadWholeFile(examples / "example.rul"), "example.rul")));
}

TEST(RuleTomlExample, TheDocumentedExampleLoads) {
    const std::string doc = ReadWholeFile(fs::path(TAGLOOM_SOURCE_DIR) / "docs" / "rule-file.md");
    // Takes the first toml code block. 8 is the length of the opening fence "```toml\n", so the
    // body starts right after it, and the closing fence is searched for from there.
    const std::size_t begin = doc.find("```toml\n");
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = doc.find("```\n", begin + 8);
    RuleSet rules;
    ParseRuleToml(doc.substr(begin + 8, end - begin - 8), "rule-file.md", rules);
    EXPECT_EQ(rules.txtRootElement, "book");
    EXPECT_EQ(rules.FindRuleRow("Editor Note"), 6);
    EXPECT_TRUE(rules.row(5).slot(2).isDynamic());
    EXPECT_EQ(rules.chkFussnote, 1);
    EXPECT_EQ(rules.chkInsertBefore, 1);
}

}  // namespace
}  // namespace tagloom
