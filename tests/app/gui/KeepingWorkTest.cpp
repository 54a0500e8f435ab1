// The window never loses the user's work: targets that are inputs, existing targets, unsaved
// rules, rows that follow their styles, and attributes that are always shown.
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "app/gui/PreviewPane.h"
#include "rules/RuleFile.h"
#include "support/GuiTestSupport.h"

namespace tagloom::gui {
namespace {

const QString kFixture = TAGLOOM_FIXTURES "/gui/styles.docx";

// Reads in binary so the tests compare exact bytes, with no line-ending translation.
std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The stream is a temporary, so it is flushed and closed at the end of this statement and the file
// is complete before any later read.
void WriteAll(const QString& path, const std::string& content) {
    std::ofstream(path.toStdString(), std::ios::binary) << content;
}

// Builds on WindowTest, whose window, state and scripted desktop are used below;
// desktop.fileAnswers queues the answers for the next file dialogs, one per dialog.
class KeepingWorkTest : public testing::WindowTest {
protected:
    // Copies the fixture into the temporary folder once and reuses that copy on later calls, so
    // anything the window writes lands in the copy and never in the fixture; a failed copy is
    // reported but does not stop the test.
    QString copyFixture() {
        const QString source = dir.filePath("styles.docx");
        if (!QFile::exists(source)) {
            EXPECT_TRUE(QFile::copy(kFixture, source));
        }
        return source;
    }
    // Queues the copy as the answer to the source dialog, starts the analysis through the button
    // and waits for the background work to finish before returning.
    QString analyse() {
        const QString source = copyFixture();
        desktop.fileAnswers.push_back(source);
        get<QPushButton>("cmdSelectSource")->click();
        EXPECT_TRUE(waitIdle());
        return source;
    }
    // Waits after the click because the conversion is only finished once the window is idle again.
    void convert() {
        get<QPushButton>("cmdConvert")->click();
        EXPECT_TRUE(waitIdle());
    }
    // The status line; the tests match its text by prefix or substring.
    QString status() { return get<QLabel>("lblInfoNeu")->text(); }
    // A rule set file with the given rows ("style:tag"), written by a window of its own.
    QString ruleFile(const QString& name,
                     const std::vector<std::pair<std::string, std::string>>& rows) {
        RuleSet rules;
        // Rows are filled by zero-based index, while row(n) is one-based: row(1) is rows[0]. The
        // class attribute below therefore belongs to the first pair given, and the style-following
        // test checks that it moves with that style.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rules.rows[i].styleName = rows[i].first;
            rules.rows[i].tagText = rows[i].second;
        }
        rules.row(1).slot(1) = {"class", "first", 0};
        const QString path = dir.filePath(name);
        WriteAll(path, FormatRuleFile(rules));
        return path;
    }
    // Sends the drag-enter and drop events straight to the window. The ASSERT inside this void
    // helper returns only from the helper, so a refused drag leaves the caller running with the
    // drop never sent.
    void drop(const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        ASSERT_TRUE(enter.isAccepted()) << path.toStdString();
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &dropped);
    }

    // Removed with its files when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir dir;
};

// Once a source and a rule set are in use, each spelling of a target that resolves to one of them
// must be refused. Each refusal must give exactly one error quoting the target as typed and leave
// the status at "not converted", and both files must stay byte for byte as they were.
TEST_F(KeepingWorkTest, TheTargetIsNeverOneOfTheRunsInputs) {
    const QString source = analyse();
    const QString rules = ruleFile("book.rul", {{"Standard", "p"}});
    const std::string rulesBefore = ReadAll(rules);
    const std::string sourceBefore = ReadAll(source);
    desktop.fileAnswers.push_back(rules);
    get<QPushButton>("cmdLoadRule")->click();

    // The same files, written another way: through "." and "..", and through a link.
    ASSERT_TRUE(QFile::link(source, dir.filePath("link.docx")));
    // Three spellings: the source through ".", the rule file by leaving the folder with ".." and
    // entering it again by name, and the source through the symbolic link made above.
    const QString spellings[] = {dir.path() + "/./styles.docx",
                                 dir.path() + "/../" + QDir(dir.path()).dirName() + "/book.rul",
                                 dir.filePath("link.docx")};
    for (const QString& target : spellings) {
        // Cleared each round so that the expected count of one belongs to this attempt alone.
        desktop.messages.clear();
        desktop.fileAnswers.push_back(target);
        get<QPushButton>("cmdSelectTarget")->click();
        convert();
        ASSERT_EQ(desktop.messages.size(), 1u) << target.toStdString();
        EXPECT_EQ(desktop.messages[0].kind, MessageKind::Error);
        EXPECT_TRUE(desktop.messages[0].text.contains(target)) << target.toStdString();
        EXPECT_TRUE(status().startsWith("not converted")) << status().toStdString();
    }
    EXPECT_EQ(ReadAll(source), sourceBefore);
    EXPECT_EQ(ReadAll(rules), rulesBefore);
    // View stays disabled because no conversion succeeded.
    EXPECT_FALSE(get("cmdView")->isEnabled());

    // The automatic HTML rules refuse a target that is their template.
    desktop.messages.clear();
    // Set directly in state, without the dialog, so that the template file in the program folder
    // becomes the target.
    state.txtTarget = (state.programDirectory / "html_template.txt").string();
    const std::string templateBefore = ReadAll(QString::fromStdString(state.txtTarget));
    get<QPushButton>("cmdToHTML")->click();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.contains("the template"));
    EXPECT_EQ(ReadAll(QString::fromStdString(state.txtTarget)), templateBefore);
}

// A target picked in the save dialog is overwritten without a question. After another document is
// analysed, the same target needs one: No keeps its content and sets "not converted", and Yes
// overwrites it. A further conversion asks nothing, because this window wrote the file for this
// document.
TEST_F(KeepingWorkTest, AnExistingTargetNotChosenForThisDocumentIsReplacedOnlyAfterAsking) {
    analyse();
    const QString target = dir.filePath("out.xml");
    WriteAll(target, "precious");

    // Chosen in the save dialog, which asked already: no second question.
    desktop.fileAnswers.push_back(target);
    get<QPushButton>("cmdSelectTarget")->click();
    // Confirms it was a save dialog, the kind that has already asked before replacing a file.
    EXPECT_TRUE(desktop.fileRequests.back().save);
    convert();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();
    EXPECT_NE(ReadAll(target), "precious");

    // Another document analysed: the target kept from the first one is asked about.
    WriteAll(target, "precious");
    const QString other = dir.filePath("other.docx");
    ASSERT_TRUE(QFile::copy(kFixture, other));
    desktop.fileAnswers.push_back(other);
    get<QPushButton>("cmdSelectSource")->click();
    ASSERT_TRUE(waitIdle());
    // The scripted desktop answers the coming question with No.
    desktop.answerYes = false;
    convert();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].question);
    EXPECT_TRUE(desktop.messages[0].text.contains(target));
    EXPECT_EQ(ReadAll(target), "precious");
    EXPECT_TRUE(status().startsWith("not converted")) << status().toStdString();

    desktop.answerYes = true;
    convert();
    EXPECT_NE(ReadAll(target), "precious");
    // Written by this window for this document: the next run asks nothing.
    desktop.messages.clear();
    convert();
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();
}

TEST_F(KeepingWorkTest, UnsavedRulesAreNoticedOnQuitLoadAndNew) {
    const QString loaded = ruleFile("loaded.rul", {{"Standard", "p"}});
    desktop.fileAnswers.push_back(loaded);
    action("mnuLoadRule")->trigger();
    EXPECT_FALSE(window.rulesChanged());
    EXPECT_TRUE(desktop.questions.isEmpty());

    // Unchanged: quitting asks nothing.
    action("mnuQuit")->trigger();
    EXPECT_TRUE(desktop.questions.isEmpty());
    // Quit hides the window; it is shown again so the remaining steps can act on it.
    EXPECT_FALSE(window.isVisible());
    window.show();

    // Editing one tag field is enough to mark the rules as changed.
    get<QComboBox>("cmbTagStart_1")->setEditText("para");
    ASSERT_TRUE(window.rulesChanged());
    // Cancel keeps the window open and the edit in place.
    desktop.choices = {Answer::Cancel};
    action("mnuQuit")->trigger();
    EXPECT_EQ(desktop.questions, QStringList{"The rules have changed.\nSave changes?"});
    EXPECT_TRUE(window.isVisible());

    // Loading another rule set or starting anew: cancel keeps everything.
    const QString other = ruleFile("other.rul", {{"Quote", "q"}});
    // One Cancel for the load and one for New; together with the question from the quit this makes
    // three.
    desktop.choices = {Answer::Cancel, Answer::Cancel};
    desktop.fileAnswers.push_back(other);
    action("mnuLoadRule")->trigger();
    action("mnuNewRules")->trigger();
    EXPECT_EQ(desktop.questions.size(), 3);
    EXPECT_EQ(state.rules.row(1).tagText, "para");
    // The queued answer is still there because cancelling stopped the load before its file dialog
    // opened.
    EXPECT_EQ(desktop.fileAnswers.size(), 1u);  // the load's dialog never opened
    desktop.fileAnswers.clear();

    // Yes saves into the rule set in use, without a dialog, then loads.
    desktop.choices = {Answer::Yes};
    desktop.fileAnswers.push_back(other);
    // Counting dialogs shows that Yes saved straight into the loaded file; only the load's own
    // dialog is added.
    const std::size_t dialogs = desktop.fileRequests.size();
    action("mnuLoadRule")->trigger();
    EXPECT_EQ(desktop.fileRequests.size(), dialogs + 1);  // only the load's own dialog
    RuleSet saved;
    // Reading the first file back proves the edited tag was written there before the other set
    // replaced it.
    LoadRuleFile(loaded.toStdString(), saved);
    EXPECT_EQ(saved.row(1).tagText, "para");
    EXPECT_EQ(state.rules.row(1).styleName, "Quote");
    EXPECT_FALSE(window.rulesChanged());

    // No discards: starting anew gives the defaults.
    get<QComboBox>("cmbTagStart_1")->setEditText("quote");
    // No discards the edit, and New then resets everything, the rule file name included, to a
    // default RuleSet that counts as unchanged.
    desktop.choices = {Answer::No};
    action("mnuNewRules")->trigger();
    EXPECT_EQ(state.rules.row(1).styleName, "");
    EXPECT_EQ(state.rules.txtRuleset, "");
    EXPECT_FALSE(window.rulesChanged());
    EXPECT_EQ(FormatRuleFile(state.rules), FormatRuleFile(RuleSet{}));
}

TEST_F(KeepingWorkTest, SaveRulesWithoutAFileAsksForOneAndNeverWritesUnasked) {
    // No rule set in use: "Save changes?" answered Yes opens the save dialog; cancelling it
    // writes nothing and keeps the window open.
    get<QComboBox>("cmbTagStart_2")->setEditText("h2");
    // With no rule file in use, Yes needs a file name, so the save dialog opens; no answer is
    // queued, so it is cancelled.
    desktop.choices = {Answer::Yes};
    action("mnuQuit")->trigger();
    ASSERT_EQ(desktop.fileRequests.size(), 1u);
    EXPECT_EQ(desktop.fileRequests[0].title, "Save Ruleset ");
    EXPECT_TRUE(desktop.fileRequests[0].save);
    EXPECT_EQ(desktop.fileRequests[0].defaultSuffix, "rul");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.rulesChanged());

    const QString path = dir.filePath("new.rul");
    desktop.fileAnswers.push_back(path);
    // The save button also asks while no file is in use, and the answer makes that file the one in
    // use.
    get<QPushButton>("cmdSaveRule")->click();
    EXPECT_EQ(desktop.fileRequests.size(), 2u);
    EXPECT_FALSE(window.rulesChanged());
    // Now in use: Save Rules writes there at once.
    get<QComboBox>("cmbTagStart_2")->setEditText("h3");
    action("mnuSaveRule")->trigger();
    EXPECT_EQ(desktop.fileRequests.size(), 2u);
    RuleSet saved;
    LoadRuleFile(path.toStdString(), saved);
    EXPECT_EQ(saved.row(2).tagText, "h3");
    // Save As always asks.
    desktop.fileAnswers.push_back(std::nullopt);
    action("mnuSaveRuleAs")->trigger();
    EXPECT_EQ(desktop.fileRequests.size(), 3u);
}

// Loaded rows are reordered to follow the document's used styles, and rows for styles the document
// lacks are kept after them. Moving rows or getting proposals does not mark the rules as changed.
TEST_F(KeepingWorkTest, AfterAnAnalysisTheLoadedRulesFollowTheirStyles) {
    // Rows in another order than the document uses its styles, and one for a style it lacks.
    const QString rules = ruleFile(
        "book.rul",
        {{"Quote", "blockquote"}, {"Caption", "caption"}, {"Heading 1", "h1"}, {"Standard", "p"}});
    desktop.fileAnswers.push_back(rules);
    get<QPushButton>("cmdLoadRule")->click();
    analyse();

    const std::vector<std::string> styles = state.UsedStyles;
    // At least three used styles, since three of the four rule styles are expected to match by
    // name.
    ASSERT_GE(styles.size(), 3u);
    // Row i holds the i-th used style, in the document's order rather than the file's.
    for (std::size_t i = 0; i < styles.size(); ++i)
        EXPECT_EQ(state.rules.rows[i].styleName, styles[i]) << i;
    // Looks a row up by style name, so the checks hold wherever the row ended up.
    auto rowOf = [&](const std::string& style) {
        return state.rules.row(state.rules.FindRuleRow(style));
    };
    EXPECT_EQ(rowOf("Quote").tagText, "blockquote");
    EXPECT_EQ(rowOf("Heading 1").tagText, "h1");
    EXPECT_EQ(rowOf("Standard").tagText, "p");
    // The attribute went with its row's style, not with the row's place.
    EXPECT_EQ(rowOf("Quote").slot(1).value, "first");
    // The unmatched Caption row comes right after the used styles, and rows[k] shows in the widget
    // numbered k+1, so the combo box check reads the same row on screen.
    EXPECT_EQ(state.rules.rows[styles.size()].styleName, "Caption");
    EXPECT_EQ(get<QComboBox>(QString("cmbPStyle_%1").arg(styles.size() + 1))->currentText(),
              "Caption");
    // With five used styles, for example, the status would hold " -- 3 of 5 styles matched a rule
    // by name".
    EXPECT_TRUE(
        status().contains(QString(" -- 3 of %1 styles matched a rule by name").arg(styles.size())))
        << status().toStdString();
    EXPECT_TRUE(status().contains("1 rule for other styles kept")) << status().toStdString();
    // Only rows moved and proposals came: nothing to save that the file lacks.
    EXPECT_FALSE(window.rulesChanged());
}

// The read-only special field is built from the row's slots and child element, not from its stored
// summary text.
TEST_F(KeepingWorkTest, TheSpecialColumnShowsEverythingTheRowCarries) {
    StyleRule& row = state.rules.row(4);
    row.slot(1) = {"class", "intro", 0};
    // A slot whose last field is -1 shows as [paragraph text] instead of a quoted value; the empty
    // second slot adds nothing.
    row.slot(3) = {"title", "", -1};
    row.childElement = "span";
    row.summaryText = "stale";
    // Changes made directly in state reach the widgets only through refreshFromState.
    window.refreshFromState();
    auto* special = get<QLineEdit>("txtAtribute_4");
    // Each shown slot ends in a space, which is why the single space before "In Child:" becomes
    // two.
    EXPECT_EQ(special->text(), "class='intro' title=[paragraph text]  In Child: span");
    EXPECT_TRUE(special->toolTip().startsWith(special->text()));
    EXPECT_TRUE(special->isReadOnly());

    // The automatic HTML rules give rows a class without a summary: it shows all the same.
    analyse();
    get<QPushButton>("cmdToHTML")->click();
    ASSERT_TRUE(waitIdle());
    const int quote = state.rules.FindRuleRow("Quote");
    ASSERT_GT(quote, 0);
    // The automatic rules give the Quote row its style name as a class, shown with the same
    // trailing space.
    EXPECT_EQ(get<QLineEdit>(QString("txtAtribute_%1").arg(quote))->text(), "class='Quote' ");
}

// A dropped Word document is analysed as the source, and a dropped rule file is loaded. Any other
// file is refused as soon as the drag enters.
TEST_F(KeepingWorkTest, DroppedFilesAnalyseOrLoad) {
    const QString source = copyFixture();
    drop(source);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(state.txtSource, source.toStdString());
    EXPECT_TRUE(get("cmdConvert")->isEnabled());

    const QString rules = ruleFile("dropped.rul", {{"Quote", "q"}});
    drop(rules);
    // Checked right after the drop with no wait, unlike the analysis.
    EXPECT_EQ(state.rules.txtRuleset, rules.toStdString());
    EXPECT_EQ(state.rules.row(1).tagText, "q");

    // Anything else is refused at the door.
    const QString text = dir.filePath("notes.txt");
    WriteAll(text, "x");
    // Sent by hand instead of through drop(), because that helper asserts acceptance.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// Both view buttons are tried while viewers fail to start, and each gives one message: the
// text-editor button names the file it could not open, and the other gives a warning.
TEST_F(KeepingWorkTest, AViewerThatCannotStartIsReported) {
    analyse();
    desktop.fileAnswers.push_back(dir.filePath("out.xml"));
    get<QPushButton>("cmdSelectTarget")->click();
    convert();
    desktop.viewersStart = false;
    get<QPushButton>("cmdViewNotepad")->click();
    get<QPushButton>("cmdView")->click();
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_TRUE(desktop.messages[0].text.startsWith("No text editor could be started for "));
    EXPECT_EQ(desktop.messages[1].kind, MessageKind::Warning);
}

TEST_F(KeepingWorkTest, ThePreviewFollowsTheRulesAndWritesNothing) {
    analyse();
    action("mnuPreview")->trigger();
    ASSERT_TRUE(window.previewDock()->isVisible());
    QPlainTextEdit* xml = window.previewPane()->xmlView();
    // WaitUntil polls up to the limit of 10000, since the preview text arrives some time after the
    // trigger.
    ASSERT_TRUE(
        testing::WaitUntil([&] { return xml->toPlainText().contains("<Heading1>"); }, 10000))
        << xml->toPlainText().toStdString();
    const int heading = state.rules.FindRuleRow("Heading 1");
    // Changing the heading row's tag reaches the preview with no new analysis or conversion.
    get<QComboBox>(QString("cmbTagStart_%1").arg(heading))->setEditText("title");
    EXPECT_TRUE(testing::WaitUntil([&] { return xml->toPlainText().contains("<title>"); }, 10000))
        << xml->toPlainText().toStdString();
    // A stop shows in the preview, not in a message box.
    get<QComboBox>(QString("cmbPStyle_%1").arg(heading))->setEditText("Renamed");
    // Renaming the row's style away from the document's name makes the preview report the
    // unmatched "Heading 1" instead of raising a message.
    EXPECT_TRUE(
        testing::WaitUntil([&] { return xml->toPlainText().contains("\"Heading 1\""); }, 10000))
        << xml->toPlainText().toStdString();
    EXPECT_TRUE(desktop.messages.empty());
    // The folder holds only the copied source, so the preview left no output file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"styles.docx"});
}

}  // namespace
}  // namespace tagloom::gui
