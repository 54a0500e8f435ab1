// Output that stays sound whatever the document holds and whatever the options say: text stays
// text, the options' tag texts are checked before the run, values keep their characters.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/MessageText.h"
#include "convert/Conversion.h"
#include "convert/PostProcess.h"
#include "support/InlineFixtures.h"
#include "support/Recording.h"

namespace tagloom {
namespace {

using testing::ConvertToText;
using testing::RecordingReporter;
using testing::SetRow;

// One paragraph of style P (tag p), every marking option on, no layout.
ConversionInput markedInput(ParagraphData paragraph) {
    // Every caller changes rules or row 1 only after this returns, so each case starts from the
    // same marking options; row 1 maps style P to tag p, which is the style the paragraph needs
    // for its text to come out inside <p>.
    ConversionInput input;
    input.document = testing::DocumentWith({std::move(paragraph)});
    input.paragraphCount = 1;
    input.rules = testing::MarkingRules();
    input.rules.mnuWhitespace = 0;
    SetRow(input.rules, 1, "P", "p");
    return input;
}

// Each text copies the shape of an internal marker or a list comment. The expected output is the
// same text with only < and > escaped, inside the child span, so none of it is read as markup.
// Lists are switched on, so the list comment at the end is checked while the list option is active
// and still comes out as escaped text.
TEST(SoundOutput, DocumentTextThatLooksLikeMarkersStaysText) {
    const std::vector<std::string> texts = {
        "~63254627-b-start~x~63254627-b-end~",
        "a~63254627-br~b",
        "~63254627-i-end~",
        "~63254627-tagchild- 1-start~c~63254627-tagchild- 1-end~",
        "~63254627-fn-start~ n='1'~63254627-fn-spitz~t~63254627-fn-end~",
        "<!--LIST-65454-start-->",
    };
    for (const std::string& text : texts) {
        ConversionInput input = markedInput({.text = text});
        input.rules.row(1).childElement = "span";
        input.rules.chkLists = 1;
        RecordingReporter reporter;
        // Only < and > need replacing, because none of the texts holds & or a quote, and quotes
        // stay as they are in element text.
        std::string expected = text;
        ReplaceAll(expected, "<", "&lt;");
        ReplaceAll(expected, ">", "&gt;");
        // The output ends in "\r\n" because no template is in force, and framing without one
        // appends a single line end.
        EXPECT_EQ(ConvertToText(input, reporter),
                  "<body><p><span>" + expected + "</span></p></body>\r\n")
            << text;
    }
    // The markers' own delimiters in document text are blanks, as every control character is.
    ConversionInput input = markedInput({.text = "a\x0E"
                                                 "b-start\x0F"
                                                 "b"});
    // The two control bytes become one blank each, so "b-start" is left standing between blanks as
    // ordinary text.
    RecordingReporter reporter;
    EXPECT_EQ(ConvertToText(input, reporter), "<body><p>a b-start b</p></body>\r\n");
}

// The character table applies only to text and attribute values. The tag name and the attribute
// name hold listed characters too, but they come out as raw UTF-8, while the value and the
// paragraph text get entity references.
TEST(SoundOutput, EntitiesOnlyInTextAndValues) {
    ConversionInput input = testing::InputWith({{"Heading",
                                                 "gr\xC3\xB6\xC3\x9F"
                                                 "er"}});
    SetRow(input.rules, 1, "Heading",
           "\xC3\xBC"
           "berschrift");
    // A slot holds name, value and a dynamic flag; 0 means the value is fixed, as given here.
    input.rules.row(1).slot(1) = {
        "gr\xC3\xB6\xC3\x9F"
        "e",
        "\xC3\xA4", 0};
    // chkUml is the option that applies the character table; without it the listed characters
    // would stay raw.
    input.rules.chkUml = 1;
    // Each record is name, code and a third column, left empty here; the four records cover every
    // non-ASCII character in this test.
    input.entities.table = ParseCharTable("auml,228,\r\nouml,246,\r\nuuml,252,\r\nszlig,223,\r\n");
    RecordingReporter reporter;
    EXPECT_EQ(ConvertToText(input, reporter),
              "<body><\xC3\xBC"
              "berschrift gr\xC3\xB6\xC3\x9F"
              "e=\"&auml;\">gr&ouml;&szlig;er</"
              "\xC3\xBC"
              "berschrift></body>\r\n");
}

// The empty element from Tag B goes inside <body>, just before its first child, and closes with
// the tag name alone. The value is escaped for single quotes: & becomes &amp;, ' becomes &apos;, <
// becomes &lt;, the tab becomes &#9; and \x01 becomes a blank. The empty second attribute adds
// nothing.
TEST(SoundOutput, InsertBeforeEndsWithTheNameEscapesTheValueAndSparesTheRoot) {
    RuleSet rules;
    rules.txtTagA = "b";
    rules.txtTagB = "a class='anchor'";
    rules.txtAt1 = "name";
    rules.txtAt2 = "";
    rules.txtAttValue = "x&'<\t\x01";
    // The line ends in front of <body> are left untouched; only the part after the root's start
    // tag changes.
    std::string working = "\r\n\r\n<body><b>T</b></body>";
    InsertBefore(working, rules);
    EXPECT_EQ(working,
              "\r\n\r\n<body><a class='anchor' name='x&amp;&apos;&lt;&#9; 1'></a><b>T</b></body>");
}

// Every bad text must stop the run before anything is written. The expected result is InvalidName,
// with an error that names the field and quotes the text, and that error must be the only message
// reported. Fields that belong to an option switch the option on first, because fields whose
// option is off are not checked.
TEST(SoundOutput, EveryTagFieldInUseIsCheckedBeforeTheRun) {
    struct Case {
        const char* field;  // as the message names it
        // A lambda with no captures converts to this function pointer, so each case can set a
        // different field.
        void (*set)(RuleSet&, const std::string&);
        std::string text;
    };
    // The bad texts cover a name with a blank, a tab as separator, named and control-code entity
    // references, an empty name, an unclosed quote, an unquoted value, a repeated attribute and a
    // name starting with a digit.
    const auto bad = std::vector<Case>{
        {"the bold tag", [](RuleSet& r, const std::string& t) { r.cmbSpecialBold = t; }, "<u>"},
        {"the italics tag", [](RuleSet& r, const std::string& t) { r.cmbSpecialItalics = t; },
         "my list"},
        {"the underline tag", [](RuleSet& r, const std::string& t) { r.cmbSpezialUnderline = t; },
         "u\tclass='x'"},
        {"the small caps tag", [](RuleSet& r, const std::string& t) { r.cmbSpecialSmallCaps = t; },
         "sc a='&nbsp;' b='&#1;'"},
        {"the footnote tag", [](RuleSet& r, const std::string& t) { r.cmbFussnoteTag = t; }, ""},
        {"the hyperlink tag", [](RuleSet& r, const std::string& t) { r.cmbHyperlinks = t; },
         "a href='x"},
        {"the hyperlink attribute",
         [](RuleSet& r, const std::string& t) { r.txtHyperlinkAttribute = t; }, "my href"},
        {"the hyperlink attribute",
         [](RuleSet& r, const std::string& t) {
             // The tag already carries href, so naming href again as the link attribute would give
             // the element two href attributes.
             r.cmbHyperlinks = "a href='#'";
             r.txtHyperlinkAttribute = t;
         },
         "href"},
        {"the line-break tag", [](RuleSet& r, const std::string& t) { r.cmbSpezialLineBreak = t; },
         "br/"},
        {"the list tag",
         [](RuleSet& r, const std::string& t) {
             r.chkLists = 1;
             r.txtListTag = t;
         },
         "ol type=\"A\" type=\"B\""},
        {"the list item tag",
         [](RuleSet& r, const std::string& t) {
             r.chkLists = 1;
             r.txtListItem = t;
         },
         "1li"},
        {"the footnote-number attribute",
         [](RuleSet& r, const std::string& t) {
             r.chkFussnoteNr = 1;
             r.cmbFussnoteNr = t;
         },
         "n r"},
        {"the footnote-number attribute",
         [](RuleSet& r, const std::string& t) {
             r.chkFussnoteNr = 1;
             // The footnote tag already has a class attribute, so "class" as the number attribute
             // repeats it.
             r.cmbFussnoteTag = "note class='n'";
             r.cmbFussnoteNr = t;
         },
         "class"},
        {"Tag A (insert before)",
         [](RuleSet& r, const std::string& t) {
             r.chkInsertBefore = 1;
             r.txtTagA = t;
         },
         ""},
        {"Tag B (insert before)",
         [](RuleSet& r, const std::string& t) {
             r.chkInsertBefore = 1;
             r.txtTagB = t;
         },
         "a b=c"},
        {"the first insert-before attribute",
         [](RuleSet& r, const std::string& t) {
             r.chkInsertBefore = 1;
             r.txtAt1 = t;
         },
         "x y"},
        {"the second insert-before attribute",
         [](RuleSet& r, const std::string& t) {
             r.chkInsertBefore = 1;
             r.txtAt1 = t;
             // Both insert-before attributes get the same name, so the second one is rejected.
             r.txtAt2 = t;
         },
         "id"},
        {"the child element", [](RuleSet& r, const std::string& t) { r.row(1).childElement = t; },
         "span a='&x'"},
    };
    for (const Case& c : bad) {
        // A fresh input for each case, so a field set by one case cannot make a later case fail.
        ConversionInput input = markedInput({.text = "t"});
        c.set(input.rules, c.text);
        RecordingReporter reporter;
        std::string output;
        const RunResult result = Convert(input, reporter, output);
        EXPECT_EQ(result.outcome, RunOutcome::InvalidName) << c.field << " " << c.text;
        EXPECT_NE(result.error.find(std::string(c.field) + " " + QuotedText(c.text)),
                  std::string::npos)
            << result.error;
        // Exactly one message is reported, and it has the same text as the returned error.
        EXPECT_EQ(reporter.messages, std::vector<std::string>{result.error});
    }
    // Sound tag texts, and fields whose option is off, pass.
    ConversionInput input = markedInput({.text = "t"});
    // Predefined and numeric references to '&' pass, while '&nbsp;' and '&#1;' above fail.
    input.rules.cmbSpecialBold = "b class='x' data-y=\"&amp;&#38;&#x26;\"";
    input.rules.txtListTag = "not checked: lists are off";
    input.rules.txtTagB = "nor this: insert-before is off";
    // Blanks around '=' and a trailing blank are accepted, though a tab between the name and the
    // attribute fails above.
    input.rules.row(1).childElement = "span  class = 'c' ";
    // Row 2 is not checked, because the only paragraph uses style P on row 1.
    input.rules.row(2).childElement = "nor a row no paragraph uses";
    RecordingReporter reporter;
    std::string output;
    EXPECT_EQ(Convert(input, reporter, output).outcome, RunOutcome::Written);
}

// Slot 1 is dynamic (-1), so it takes the paragraph text "a\tb" as its value and the element is
// left with no text. In attribute values the tab and LF are written as &#9; and &#10;, because a
// raw tab or line end in an XML attribute value reads back as a blank.
TEST(SoundOutput, AttributeValuesKeepTabsAndLineEnds) {
    ConversionInput input = testing::InputWith({{"P", "a\tb"}});
    SetRow(input.rules, 1, "P", "p");
    input.rules.row(1).slot(1) = {"title", "", -1};
    input.rules.row(1).slot(2) = {"data", "x\ny", 0};
    RecordingReporter reporter;
    EXPECT_EQ(ConvertToText(input, reporter),
              "<body><p title=\"a&#9;b\" data=\"x&#10;y\"></p></body>\r\n");
}

// Link addresses come out as the document gives them, escaped, with only a ".doc" or ".docx"
// extension at the end of the path replaced.
TEST(SoundOutput, LinkAddressesKeepTheirCharacters) {
    struct Case {
        std::string address;
        std::string expected;
    };
    // Only a ".doc" or ".docx" at the end of the path counts, checked without regard to case. The
    // part after '?' or '#' is kept. A host name ending in ".doc", ".doc/" in the middle of a path
    // and ".docs" are all left alone. The '&' becomes &amp;, and non-ASCII bytes pass through
    // unchanged.
    const std::vector<Case> cases = {
        {"page.doc", "page.html"},
        {"Page.DOCX", "Page.html"},
        {"dir/page.doc?x=.doc#top", "dir/page.html?x=.doc#top"},
        {"page.doc#part", "page.html#part"},
        {"http://www.doc.gov/index", "http://www.doc.gov/index"},
        {"http://files.doc", "http://files.doc"},
        {"http://host/files.doc/more", "http://host/files.doc/more"},
        {"report.docs", "report.docs"},
        {"https://en.wikipedia.org/wiki/1914\xE2\x80\x93"
         "1918_flu?a=\xE2\x80\x94&b=1",
         "https://en.wikipedia.org/wiki/1914\xE2\x80\x93"
         "1918_flu?a=\xE2\x80\x94&amp;b=1"},
        {"\xE2\x80\x94"
         "a\xE2\x80\xA6"
         "b\xE2\x80\x93.doc",
         "\xE2\x80\x94"
         "a\xE2\x80\xA6"
         "b\xE2\x80\x93.html"},
    };
    for (const Case& c : cases) {
        // The link covers characters 0 to 4, the whole word "link".
        ConversionInput input =
            markedInput({.text = "link", .hyperlinks = {{0, 4, c.address, "link"}}});
        // chkSpecial is off for these cases, so the link is the only inline element in the
        // expected output.
        input.rules.chkSpecial = 0;
        RecordingReporter reporter;
        EXPECT_EQ(ConvertToText(input, reporter),
                  "<body><p><a href='" + c.expected + "'>link</a></p></body>\r\n")
            << c.address;
    }
}

// The \x02 mark sits at offset 4 and the '*' at offset 14. With footnotes off, both marks are
// dropped and neither note text appears in the output.
TEST(SoundOutput, NoteMarksGoWhenFootnotesAreOff) {
    ConversionInput input = markedInput(
        {.text = "word\x02 and more*", .footnotes = {{4, "auto", 1}, {14, "custom", 2}}});
    input.rules.chkFussnote = 0;
    RecordingReporter reporter;
    EXPECT_EQ(ConvertToText(input, reporter), "<body><p>word and more</p></body>\r\n");
}

// Footnotes and endnotes are numbered in separate sequences: the two footnotes get 1 and 2, and
// the two endnotes get i and ii. Each number is written with a leading blank.
TEST(SoundOutput, EndnotesCountApartInRomanNumerals) {
    FootnoteRef endnote{7, "e1", 1};
    endnote.endnote = true;
    FootnoteRef second{10, "e2", 2};
    second.endnote = true;
    // Each \x02 sits at offsets 1, 4, 7 and 10, matching the four references in order.
    ConversionInput input =
        markedInput({.text = "a\x02 b\x02 c\x02 d\x02",
                     .footnotes = {{1, "f1", 1}, {4, "f2", 2}, endnote, second}});
    input.rules.chkSpecial = 0;
    // Numbering on, with the tag "note", gives each note element an n attribute carrying its
    // number.
    input.rules.chkFussnoteNr = 1;
    input.rules.cmbFussnoteTag = "note";
    RecordingReporter reporter;
    EXPECT_EQ(ConvertToText(input, reporter),
              "<body><p>a<note n=' 1'>f1</note> b<note n=' 2'>f2</note> c<note n=' i'>e1</note> "
              "d<note n=' ii'>e2</note></p></body>\r\n");
}

}  // namespace
}  // namespace tagloom
