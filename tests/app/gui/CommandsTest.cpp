// The commands behind the buttons, with the dialogs answered by the fake desktop.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gui/DocumentView.h"
#include "app/gui/SpecialWindow.h"
#include "rules/RuleFile.h"
#include "support/GuiTestSupport.h"

namespace tagloom::gui {
namespace {

using testing::ReadAll;
using testing::WriteAll;

// The output without its line ends, which the whitespace option lays out.
std::string withoutLineBreaks(const std::string& output) {
    // Drops every carriage return and line feed, so the checks below match tags and text however
    // the whitespace option breaks lines; "<a>\r\nx</a>" becomes "<a>x</a>".
    std::string compact;
    for (char c : output)
        if (c != '\r' && c != '\n') compact += c;
    return compact;
}

// A fixture over the document window base whose helpers read the numbered rule grid by object
// name; rows run from 1 to 16, so "cmbPStyle_1" is the first row's style box.
class CommandsTest : public testing::DocumentWindowTest {
protected:
    // Asks get for the widget by its built name; a row number outside 1 to 16 names no widget.
    QString styleOf(int row) {
        return get<QComboBox>(QString("cmbPStyle_%1").arg(row))->currentText();
    }
    QString tagOf(int row) {
        return get<QComboBox>(QString("cmbTagStart_%1").arg(row))->currentText();
    }
    // The row whose style box shows the name; 0 when none.
    int rowOf(const QString& style) {
        // Scans the rows in order, so if two rows show the same style the lower row wins; 0 can
        // mean "none" because no row carries that number.
        for (int r = 1; r <= 16; ++r)
            if (styleOf(r) == style) return r;
        return 0;
    }
};

// Drives the whole button path in the order a user would: analyse the source, pick a target, edit
// one tag, convert, then open both viewers.
TEST_F(CommandsTest, AnalysisThenConversionThroughTheButtons) {
    // analyse() answers the source dialog and returns the path it gave, which the single file
    // request below confirms.
    const QString source = analyse();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();
    ASSERT_EQ(desktop.fileRequests.size(), 1u);
    EXPECT_EQ(desktop.fileRequests[0].title, "Select Word File");
    EXPECT_EQ(desktop.fileRequests[0].filter, "Word File (*.doc *.docx)");

    EXPECT_EQ(get<QLineEdit>("txtSource")->text(), source);
    EXPECT_TRUE(get("cmdConvert")->isEnabled());
    EXPECT_TRUE(get("cmdToHTML")->isEnabled());
    // Analysis alone enables convert and HTML, but the viewers wait for a conversion.
    EXPECT_FALSE(get("cmdView")->isEnabled());
    EXPECT_TRUE(get<QLabel>("lblInfoNeu")->text().startsWith("finisehd ("));
    // The sample source has four paragraphs, the same four that the paragraph model lists below.
    EXPECT_TRUE(get<QLabel>("lblInfoNeu")->text().contains(" 4 paragraphs and "));
    // Rows take the styles in order of first use, "Standard" first; tags proposed blank-free.
    EXPECT_EQ(styleOf(1), "Standard");
    // The heading row is looked up by name rather than fixed, since row order follows first use;
    // it must come after row 1, which holds "Standard".
    const int heading = rowOf("Heading 1");
    ASSERT_GT(heading, 1);
    EXPECT_EQ(tagOf(heading), "Heading1");
    // "Quote" sits two rows below "Heading 1", so exactly one other style is first used between
    // them.
    EXPECT_EQ(rowOf("Quote"), heading + 2);
    // With N used styles, rows 1 to N are filled and row N+1 shows an empty style; with four
    // styles, row 5 is blank.
    EXPECT_EQ(styleOf(static_cast<int>(state.UsedStyles.size()) + 1), "");
    auto* styleList = get<QComboBox>("cmbPStyle_7");
    // Every style box offers 16 entries in the same order as the rows, so combo items are 0-based
    // where rows are 1-based: a heading in row 3 is item 2.
    ASSERT_EQ(styleList->count(), 16);
    EXPECT_EQ(styleList->itemText(heading - 1), "Heading 1");

    // The document view lists the paragraphs with their styles and list levels.
    const ParagraphModel& paragraphs = window.documentView()->model();
    // Per these checks, column 1 of the model holds the style and column 3 holds the paragraph
    // text.
    ASSERT_EQ(paragraphs.rowCount(), 4);
    EXPECT_EQ(paragraphs.index(0, 1).data().toString(), "Heading 1");
    EXPECT_EQ(paragraphs.index(2, 3).data().toString(), "Quoted words");

    // The blank in "out put.xml" is there on purpose; the viewer checks at the end expect this
    // path unchanged.
    const QString target = dir.filePath("out put.xml");
    // Each queued answer is taken by the next file dialog; with the queue empty a dialog counts as
    // cancelled, as the failure test shows.
    desktop.fileAnswers.push_back(target);
    get<QPushButton>("cmdSelectTarget")->click();
    // The edited tag text is read at conversion time, so the heading must come out as <title>
    // rather than the proposed "Heading1".
    get<QComboBox>(QString("cmbTagStart_%1").arg(heading))->setEditText("title");
    get<QPushButton>("cmdConvert")->click();
    // Conversion runs off the window thread; waitIdle waits until it ends, and ASSERT stops the
    // test if it never does.
    ASSERT_TRUE(waitIdle());
    // An empty message list means the run raised neither a warning nor an error.
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();
    const std::string output = withoutLineBreaks(ReadAll(target));
    EXPECT_NE(output.find("<title>A Title Line</title>"), std::string::npos) << output;
    EXPECT_NE(output.find("<Quote>Quoted words</Quote>"), std::string::npos) << output;
    EXPECT_TRUE(get<QLabel>("lblInfoNeu")->text().startsWith("finished ("));

    // The viewers get the target path as it is, blanks and all.
    get<QPushButton>("cmdView")->click();
    // cmdView hands the path to the default opener (desktop.opened) and cmdViewNotepad to the
    // editor (desktop.edited), each exactly once.
    get<QPushButton>("cmdViewNotepad")->click();
    EXPECT_EQ(desktop.opened, QStringList{target});
    EXPECT_EQ(desktop.edited, QStringList{target});
}

// With no target chosen, convert refuses before any worker starts, so the message comes from the
// window thread and the viewers stay off.
TEST_F(CommandsTest, ConvertWithoutTargetRefusesAndLeavesTheViewersOff) {
    analyse();
    get<QPushButton>("cmdConvert")->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(desktop.messageTexts(), QStringList{"select target-file first!"});
    EXPECT_TRUE(desktop.messages[0].onMainThread);
    EXPECT_FALSE(get("cmdView")->isEnabled());
}

// Renaming the style in the Quote row leaves the document's Quote paragraph with no matching rule,
// so the worker stops with a warning and writes no file.
TEST_F(CommandsTest, AStyleWithoutRuleStopsTheRunAndTheViewersComeOnAnyway) {
    analyse();
    desktop.fileAnswers.push_back(dir.filePath("out.xml"));
    get<QPushButton>("cmdSelectTarget")->click();
    // Only the style text changes; conversion looks rules up by this name, so "Quote" is no longer
    // found.
    get<QComboBox>(QString("cmbPStyle_%1").arg(rowOf("Quote")))->setEditText("Renamed");
    get<QPushButton>("cmdConvert")->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(desktop.messages.size(), 1u);
    // The message comes from the worker and was shown on the window's thread.
    EXPECT_TRUE(desktop.messages[0].onMainThread);
    EXPECT_EQ(desktop.messages[0].kind, MessageKind::Warning);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.xml")));
    // Unlike a refused start, a run that began and failed still enables the viewers.
    EXPECT_TRUE(get("cmdView")->isEnabled());
    // The status line says that the run failed and names the style, never "finished".
    const QString status = get<QLabel>("lblInfoNeu")->text();
    EXPECT_TRUE(status.startsWith("conversion failed: ")) << status.toStdString();
    // The status line quotes the style that had no rule.
    EXPECT_TRUE(status.contains("\"Quote\"")) << status.toStdString();
}

// A tag text that would make the output malformed: the window names the field and its text.
TEST_F(CommandsTest, AnUnsoundTagFieldStopsTheRunByName) {
    analyse();
    desktop.fileAnswers.push_back(dir.filePath("out.xml"));
    get<QPushButton>("cmdSelectTarget")->click();
    // The bold field only takes part while the special formatting option is on; "<u>" carries
    // angle brackets where an element name is expected.
    get<QCheckBox>("chkSpecial")->setChecked(true);
    get<QComboBox>("cmbSpecialBold")->setEditText("<u>");
    get<QPushButton>("cmdConvert")->click();
    ASSERT_TRUE(waitIdle());
    const QString expected =
        "the bold tag \"<u>\" is not a valid tag (an element name, optionally with attributes)";
    // The text names the field ("bold") and quotes what was typed.
    EXPECT_EQ(desktop.messageTexts(), QStringList{expected});
    EXPECT_FALSE(QFile::exists(dir.filePath("out.xml")));
    // The status line is "conversion failed: " followed by exactly the text shown in the message.
    EXPECT_EQ(get<QLabel>("lblInfoNeu")->text(), "conversion failed: " + expected);
}

// The HTML command proposes tags and attributes, sets the options, writes the page next to the
// source and opens it.
TEST_F(CommandsTest, AutomaticHtmlRules) {
    const QString source = analyse();
    // Turns footnotes on first, so the check below shows the command switched them back off.
    get<QCheckBox>("chkFussnote")->click();
    get<QPushButton>("cmdToHTML")->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();

    // The target is the source path with ".html" appended, e.g. "a.docx" becomes "a.docx.html".
    const QString target = source + ".html";
    EXPECT_EQ(get<QLineEdit>("txtTarget")->text(), target);
    EXPECT_EQ(desktop.opened, QStringList{target});
    EXPECT_EQ(tagOf(rowOf("Heading 1")), "h1");
    EXPECT_EQ(tagOf(rowOf("Quote")), "p");
    // The Quote row gets tag "p" and a class attribute in slot 1 named after its style; the
    // heading row's slot 1 stays empty.
    const StyleRule& quote = state.rules.row(rowOf("Quote"));
    EXPECT_EQ(quote.slot(1).name, "class");
    EXPECT_EQ(quote.slot(1).value, "Quote");
    // The stored summary stays empty after the automatic rules.
    EXPECT_EQ(quote.summaryText, "");
    EXPECT_EQ(state.rules.row(rowOf("Heading 1")).slot(1).name, "");

    // The options, and the fields that depend on them, as a click would leave them.
    EXPECT_TRUE(get<QCheckBox>("chkSpecial")->isChecked());
    EXPECT_EQ(get<QComboBox>("cmbSpecialBold")->currentText(), "strong");
    EXPECT_TRUE(get("cmbSpecialBold")->isEnabled());
    EXPECT_FALSE(get<QCheckBox>("chkFussnote")->isChecked());
    EXPECT_FALSE(get("cmbFussnoteTag")->isEnabled());
    EXPECT_TRUE(get("txtHyperlinkReplace")->isEnabled());
    // Only the file name is checked; the next test shows that the template is looked up under
    // programDirectory.
    EXPECT_TRUE(get<QLineEdit>("txtTemplate")->text().endsWith("html_template.txt"));
    SpecialWindow* special = window.specialWindow();
    EXPECT_TRUE(special->findChild<QCheckBox*>("chkLists")->isChecked());
    EXPECT_EQ(special->findChild<QLineEdit*>("txtListTag")->text(), "ul");
    EXPECT_EQ(special->findChild<QLineEdit*>("txtListItem")->text(), "li");

    const std::string output = ReadAll(target);
    const std::string compact = withoutLineBreaks(output);
    // Without line breaks, adjacent tags can be matched as one string such as "<body><h1>".
    EXPECT_NE(compact.find("<body><h1>"), std::string::npos) << output;
    EXPECT_NE(compact.find("<p class=\"Quote\">"), std::string::npos) << output;
    // The bulleted paragraph keeps its own p and class inside a ul/li pair taken from the list
    // settings.
    EXPECT_NE(compact.find("<ul><li><p class=\"List Bullet\">An item</p></li></ul>"),
              std::string::npos)
        << output;

    // Twice gives what once gives.
    const std::string once = FormatRuleFile(state.rules);
    get<QPushButton>("cmdToHTML")->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(FormatRuleFile(state.rules), once);
    EXPECT_EQ(ReadAll(target), output);
}

// Without its template the page would lack its head: the window stops as the command line
// does, says why, writes nothing and keeps the rules as they were.
TEST_F(CommandsTest, AutomaticHtmlRulesWithoutTheTemplateStopAndWriteNothing) {
    const QString source = analyse();
    // Points programDirectory at a directory that does not exist, so the template cannot be found.
    state.programDirectory = dir.filePath("no data").toStdString();
    // This snapshot is taken before the click, to show that the failed command leaves the rules
    // untouched.
    const std::string rulesBefore = FormatRuleFile(state.rules);
    get<QPushButton>("cmdToHTML")->click();
    ASSERT_TRUE(waitIdle());

    // The path reported is programDirectory joined with "html_template.txt".
    const std::string missing = dir.filePath("no data/html_template.txt").toStdString();
    EXPECT_EQ(desktop.messageTexts().join("|").toStdString(),
              "Template \"" + missing + "\" not found!");
    const QString status = get<QLabel>("lblInfoNeu")->text();
    EXPECT_TRUE(status.startsWith("not converted: ")) << status.toStdString();
    EXPECT_TRUE(status.contains(QString::fromStdString(missing))) << status.toStdString();
    EXPECT_FALSE(QFile::exists(source + ".html"));
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_EQ(FormatRuleFile(state.rules), rulesBefore);
    // No target is set, so the viewers stay off as they do before any conversion.
    EXPECT_EQ(get<QLineEdit>("txtTarget")->text(), "");
    EXPECT_FALSE(get("cmdView")->isEnabled());
}

// A DTD import adds its element names to every tag list while leaving the rules and the number
// list alone.
TEST_F(CommandsTest, DtdImportExtendsEveryTagListAndChangesNoText) {
    const QString dtd = dir.filePath("book.dtd");
    // Declares three elements, Zeta, chapter and para; the ATTLIST adds no tag, hence "3 tags
    // loaded".
    WriteAll(dtd,
             "<!ELEMENT Zeta (#PCDATA)>\n<!ATTLIST Zeta id ID #IMPLIED>\n"
             "<!ELEMENT chapter (para+)>\n<!ELEMENT para (#PCDATA)>\n");
    // Seven option lists plus the 16 row tag lists make the 23 lists counted below.
    const char* lists[] = {"cmbSpezialLineBreak", "cmbSpecialItalics",   "cmbSpecialBold",
                           "cmbSpezialUnderline", "cmbSpecialSmallCaps", "cmbFussnoteTag",
                           "cmbHyperlinks"};
    std::vector<QComboBox*> combos;
    for (const char* name : lists) combos.push_back(get<QComboBox>(name));
    for (int r = 1; r <= 16; ++r)
        combos.push_back(get<QComboBox>(QString("cmbTagStart_%1").arg(r)));
    ASSERT_EQ(combos.size(), 23u);
    std::vector<int> counts;
    for (QComboBox* c : combos) counts.push_back(c->count());
    // Rules are compared as formatted text before and after, so any change to a field would show.
    const std::string before = FormatRuleFile(state.rules);
    // cmbFussnoteNr offers numbers, not tags, so the import must leave its count unchanged.
    const int numberCount = get<QComboBox>("cmbFussnoteNr")->count();

    desktop.fileAnswers.push_back(dtd);
    get<QPushButton>("cmdImportTag")->click();
    EXPECT_EQ(desktop.messageTexts(), QStringList{"3 tags loaded"});
    // The title and filter are compared as exact strings.
    EXPECT_EQ(desktop.fileRequests.back().title, "Select DTD ");
    EXPECT_EQ(desktop.fileRequests.back().filter, "DTD File (*.dtd)");
    for (std::size_t i = 0; i < combos.size(); ++i) {
        QComboBox* c = combos[i];
        EXPECT_EQ(c->count(), counts[i] + 3) << c->objectName().toStdString();
        // Sorted in, letter case ignored: "Zeta" lands after every seed tag.
        EXPECT_EQ(c->itemText(c->count() - 1), "Zeta");
        EXPECT_GE(c->findText("chapter"), 0);
        EXPECT_GE(c->findText("para"), 0);
    }
    EXPECT_EQ(FormatRuleFile(state.rules), before);
    EXPECT_EQ(get<QComboBox>("cmbFussnoteNr")->count(), numberCount);

    desktop.fileAnswers.push_back(dtd);
    // Importing the same file again through the menu adds the three names once more (+6), and the
    // line-break list keeps "br" selected.
    action("mnuImport")->trigger();
    EXPECT_EQ(combos[0]->count(), counts[0] + 6);
    EXPECT_EQ(combos[0]->currentText(), "br");
}

// Each failing command shows an "error nr" line, then a second line naming the file, while the
// window keeps its earlier settings.
TEST_F(CommandsTest, FailuresReportNumberAndReasonAndTheWindowKeepsItsSettings) {
    // Set before the failures so that the checks below show that nothing resets it.
    get<QLineEdit>("txtRootElement")->setText("kept");
    const std::string before = FormatRuleFile(state.rules);

    // A source that is no Word document.
    const QString notWord = dir.filePath("letter.doc");
    // A ".doc" name with plain text inside, so only reading the content can reject it.
    WriteAll(notWord, "just some text, not a document\n");
    desktop.fileAnswers.push_back(notWord);
    get<QPushButton>("cmdSelectSource")->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(desktop.messages.size(), 1u);
    // Splits the message into its numbered first line and a second line with the reason and the
    // path.
    QStringList lines = desktop.messages[0].text.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "unerwarteter error nr:101");
    EXPECT_EQ(desktop.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(lines[1].contains(notWord)) << lines[1].toStdString();
    EXPECT_EQ(get<QLineEdit>("txtSource")->text(), "");
    EXPECT_EQ(state.txtSource, "");
    EXPECT_FALSE(get("cmdConvert")->isEnabled());
    // Analysis disables the window while it runs, so this shows it is re-enabled after the
    // failure.
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_EQ(get<QLabel>("lblInfoNeu")->text(), "select source (Word-Doc), see Menu \"File\"");

    // A rule set cut short: the load words its message its own way.
    const QString rules = dir.filePath("short.rul");
    // The rule file ends after three short lines, so loading it stops partway; the fields must not
    // be half-filled.
    WriteAll(rules, "root\r\n\r\n 1 \r\n");
    desktop.fileAnswers.push_back(rules);
    get<QPushButton>("cmdLoadRule")->click();
    ASSERT_EQ(desktop.messages.size(), 2u);
    lines = desktop.messages[1].text.split('\n');
    EXPECT_EQ(lines[0], "unexspected error nr:102");
    // value(1) returns an empty string when there is no second line, so the check fails rather
    // than indexing out of range.
    EXPECT_TRUE(lines.value(1).contains(rules)) << lines.value(1).toStdString();
    EXPECT_EQ(FormatRuleFile(state.rules), before);
    EXPECT_EQ(get<QLineEdit>("txtRootElement")->text(), "kept");
    EXPECT_EQ(get<QLineEdit>("txtRuleset")->text(), "");

    // A DTD with a declaration that has no blank.
    const QString dtd = dir.filePath("tab.dtd");
    // A tab instead of a blank after ELEMENT, which the importer rejects.
    WriteAll(dtd, "<!ELEMENT\tnote>\n");
    desktop.fileAnswers.push_back(dtd);
    get<QPushButton>("cmdImportTag")->click();
    ASSERT_EQ(desktop.messages.size(), 3u);
    EXPECT_TRUE(desktop.messages[2].text.startsWith("unerwarteter error nr:103\n"))
        << desktop.messages[2].text.toStdString();

    // Cancelled dialogs stay silent.
    for (const char* button :
         {"cmdSelectSource", "cmdLoadRule", "cmdSaveRule", "cmdImportTag", "cmdSelectTarget"})
        get<QPushButton>(button)->click();
    // With no answers queued, every dialog counts as cancelled: no new message and no change to
    // the rules.
    EXPECT_EQ(desktop.messages.size(), 3u);
    EXPECT_EQ(FormatRuleFile(state.rules), before);
}

// Saves from this window and loads into a fresh window with its own state and desktop, so nothing
// is shared.
TEST_F(CommandsTest, SavedRulesLoadBackIntoTheFieldsWithTheirEnabledStates) {
    get<QCheckBox>("chkSpecial")->click();
    get<QComboBox>("cmbSpecialBold")->setEditText("strong");
    get<QComboBox>("cmbPStyle_12")->setEditText("Heading 3");
    get<QComboBox>("cmbTagStart_12")->setEditText("h3");
    get<QComboBox>("cmbTagLevel_12")->setCurrentText("2");
    // Written straight into the state; a third field of 0 marks a fixed value, -1 a dynamic one.
    state.rules.row(12).slot(1) = {"class", "deep", 0};
    const QString path = dir.filePath("my rules.rul");
    desktop.fileAnswers.push_back(path);
    get<QPushButton>("cmdSaveRule")->click();
    // With no rule file loaded yet, the save dialog offers the .rul form first.
    EXPECT_EQ(desktop.messageTexts(), QStringList{"Ruleset " + path + " saved"});
    EXPECT_EQ(desktop.fileRequests.back().title, "Save Ruleset ");
    EXPECT_EQ(desktop.fileRequests.back().filter,
              "Ruleset File (*.rul);;Readable Ruleset File (*.toml)");
    EXPECT_EQ(get<QLineEdit>("txtRuleset")->text(), path);

    MainState other = testing::FreshState();
    testing::FakeDesktop otherDesktop;
    MainWindow fresh(other, otherDesktop);
    otherDesktop.fileAnswers.push_back(path);
    fresh.findChild<QPushButton*>("cmdLoadRule")->click();
    EXPECT_TRUE(otherDesktop.messages.empty());
    EXPECT_EQ(otherDesktop.fileRequests.back().title, "Load Ruleset ");
    EXPECT_TRUE(fresh.findChild<QCheckBox*>("chkSpecial")->isChecked());
    // Loading the checked option also enables its dependent fields, as a click on it would.
    EXPECT_TRUE(fresh.findChild<QWidget*>("cmbSpecialBold")->isEnabled());
    EXPECT_TRUE(fresh.findChild<QWidget*>("lblSmallCaps")->isEnabled());
    EXPECT_EQ(fresh.findChild<QComboBox*>("cmbSpecialBold")->currentText(), "strong");
    EXPECT_EQ(fresh.findChild<QComboBox*>("cmbPStyle_12")->currentText(), "Heading 3");
    EXPECT_EQ(fresh.findChild<QComboBox*>("cmbTagLevel_12")->currentText(), "2");
    // The summary is rebuilt from the loaded slot as name='value' followed by a blank.
    EXPECT_EQ(fresh.findChild<QLineEdit*>("txtAtribute_12")->text(), "class='deep' ");
    EXPECT_EQ(fresh.findChild<QLineEdit*>("txtRuleset")->text(), path);
}

TEST_F(CommandsTest, RulesSaveInEitherFormAndTheLoadedFormComesFirst) {
    const QString readable = dir.filePath("readable.tagloom.toml");
    // The readable form: a root key and one table per style name.
    WriteAll(readable, "root = \"book\"\n[styles.\"Heading 1\"]\ntag = \"h1\"\n");
    desktop.fileAnswers.push_back(readable);
    get<QPushButton>("cmdLoadRule")->click();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();
    // The first style in the file lands in row 1 of the grid.
    EXPECT_EQ(get<QComboBox>("cmbTagStart_1")->currentText(), "h1");

    // A name without either extension takes the form of the file loaded last.
    const QString plain = dir.filePath("plain");
    desktop.fileAnswers.push_back(plain);
    action("mnuSaveRuleAs")->trigger();
    EXPECT_EQ(desktop.fileRequests.back().filter,
              "Readable Ruleset File (*.toml);;Ruleset File (*.rul)");
    // RuleFileFormOf tells the form from the content, because the name has no extension.
    EXPECT_EQ(RuleFileFormOf(ReadAll(plain)), RuleFileForm::Toml);

    // The extension decides, and the form saved comes first the next time.
    const QString positional = dir.filePath("positional.rul");
    desktop.fileAnswers.push_back(positional);
    action("mnuSaveRuleAs")->trigger();
    // The .rul file holds the positional text from FormatRuleFile passed through EncodeRuleFile.
    EXPECT_EQ(ReadAll(positional), EncodeRuleFile(FormatRuleFile(state.rules)));
    // With no answer queued the dialog is cancelled, but its filter is still recorded, and it now
    // puts .rul first.
    action("mnuSaveRuleAs")->trigger();  // cancelled
    EXPECT_EQ(desktop.fileRequests.back().filter,
              "Ruleset File (*.rul);;Readable Ruleset File (*.toml)");
}

TEST_F(CommandsTest, TemplateDialogTakesTheBareNameAndACancelKeepsTheTemplate) {
    const QString file = dir.filePath("frame.txt");
    // A template whose middle line is the marker that the word text replaces.
    WriteAll(file, "<html>\r\n<!-- word text -->\r\n</html>\r\n");
    desktop.fileAnswers.push_back(file);
    get<QPushButton>("cmdSelectTemp")->click();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();
    EXPECT_EQ(desktop.fileRequests.back().title, "Select XML Template ");
    // The field shows the bare file name, not the full path.
    EXPECT_EQ(get<QLineEdit>("txtTemplate")->text(), "frame.txt");
    // For this three-line file the frame count comes out as 3.
    EXPECT_EQ(state.templateFrame.count, 3);

    const QString useless = dir.filePath("plain.txt");
    // A file with no marker is rejected, and the template field is cleared.
    WriteAll(useless, "no marker\r\n");
    desktop.fileAnswers.push_back(useless);
    get<QPushButton>("cmdSelectTemp")->click();
    EXPECT_EQ(desktop.messageTexts(),
              QStringList{"File not loaded - This file is not usefull as template. Please read "
                          "the manual!"});
    EXPECT_EQ(get<QLineEdit>("txtTemplate")->text(), "");

    desktop.fileAnswers.push_back(file);
    get<QPushButton>("cmdSelectTemp")->click();
    // The cancelled dialog keeps the template loaded just before it, in the field, the rules and
    // the frame.
    get<QPushButton>("cmdSelectTemp")->click();  // cancelled
    EXPECT_EQ(get<QLineEdit>("txtTemplate")->text(), "frame.txt");
    EXPECT_EQ(state.rules.txtTemplate, "frame.txt");
    EXPECT_EQ(state.templateFrame.count, 3);

    // The menu entry clears all three: field, rule text and frame.
    action("mnuNoTemplate")->trigger();
    EXPECT_EQ(get<QLineEdit>("txtTemplate")->text(), "");
    EXPECT_EQ(state.rules.txtTemplate, "");
    EXPECT_EQ(state.templateFrame.count, 0);
}

}  // namespace
}  // namespace tagloom::gui
