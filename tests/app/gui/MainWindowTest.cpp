/*
 * Drives the main window through its widgets and menu actions, and checks both what the widgets
 * show and what lands in state.rules as fields are edited. The scripted desktop from WindowTest
 * records file dialogs, messages and opened addresses. A file dialog with no queued answer counts
 * as cancelled. The companion windows (special settings, document view, the info window and the
 * attribute window) are reached through the window's accessors or object names, and they are
 * expected to close when the main window quits.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/gui/AttributeWindow.h"
#include "app/gui/DocumentView.h"
#include "app/gui/SpecialWindow.h"
#include "support/GuiTestSupport.h"

namespace tagloom::gui {
namespace {

using MainWindowTest = testing::WindowTest;

// Every dependent field starts disabled until its check box is ticked, while the file buttons,
// check boxes and rule rows start enabled.
TEST_F(MainWindowTest, StartsWithTheConvertAndViewButtonsAndTheDependentFieldsDisabled) {
    for (const char* name :
         {"cmdConvert", "cmdToHTML", "cmdView", "cmdViewNotepad", "cmbSpecialBold",
          "cmbSpecialItalics", "cmbSpezialUnderline", "cmbSpecialSmallCaps", "lblSmallCaps",
          "lblItalics", "lblBold", "lblUnderline", "cmbFussnoteTag", "chkFussnoteNr",
          "cmbFussnoteNr", "cmbHyperlinks", "txtHyperlinkAttribute", "txtHyperlinkReplace"})
        EXPECT_FALSE(get(name)->isEnabled()) << name;
    for (const char* name :
         {"cmdSelectSource", "cmdSelectTarget", "cmdLoadRule", "cmdSaveRule", "cmdImportTag",
          "cmdSelectTemp", "chkSpecial", "chkFussnote", "chkHyperlinks", "chkUml", "chkMergeTags",
          "txtRootElement", "cmbSpezialLineBreak", "cmbPStyle_1", "txtAtribute_16"})
        EXPECT_TRUE(get(name)->isEnabled()) << name;
    // Rule rows are numbered 1 to 16 in the widget names.
    for (int r = 1; r <= 16; ++r)
        EXPECT_EQ(get<QComboBox>(QString("cmbTagLevel_%1").arg(r))->currentText(), "1") << r;
    EXPECT_EQ(get<QLabel>("lblInfoNeu")->text(), "select source (Word-Doc), see Menu \"File\"");
    EXPECT_EQ(get<QPushButton>("cmdConvert")->text(), "Convert with userdef. rules");
    EXPECT_EQ(get<QLineEdit>("txtRootElement")->text(), "body");
    EXPECT_TRUE(get<QCheckBox>("chkMergeTags")->isChecked());
    EXPECT_TRUE(window.windowTitle().startsWith("tagloom v"));
    EXPECT_TRUE(action("mnuHideWord")->isChecked());
    EXPECT_TRUE(action("mnuWhitespace")->isChecked());
    EXPECT_FALSE(action("mnuIgnoreEmptyP")->isChecked());
    EXPECT_FALSE(action("mnuSpecialSettings")->isChecked());
    // The tutorial entry shows its local file, built from the source-folder macro at compile time.
    EXPECT_EQ(action("mnuTutorial")->text(),
              "Help / &Tutorial  (" TAGLOOM_SOURCE_DIR "/data/Tutorial/index.html)");
}

TEST_F(MainWindowTest, CheckBoxesEnableTheirOwnFieldsOnly) {
    auto* footnotes = get<QCheckBox>("chkFussnote");
    auto* number = get<QCheckBox>("chkFussnoteNr");
    footnotes->click();
    EXPECT_TRUE(get("cmbFussnoteTag")->isEnabled());
    // The number check box follows the footnote tick, but its combo box follows only the number
    // tick.
    EXPECT_TRUE(number->isEnabled());
    EXPECT_FALSE(get("cmbFussnoteNr")->isEnabled());
    number->click();
    EXPECT_TRUE(get("cmbFussnoteNr")->isEnabled());
    // Unticking footnotes disables the number check box yet keeps its tick, so its combo box stays
    // enabled.
    footnotes->click();
    EXPECT_FALSE(number->isEnabled());
    EXPECT_TRUE(number->isChecked());
    EXPECT_TRUE(get("cmbFussnoteNr")->isEnabled());
    // Check boxes are stored as 1 for ticked and 0 for unticked.
    EXPECT_EQ(state.rules.chkFussnote, 0);
    EXPECT_EQ(state.rules.chkFussnoteNr, 1);

    get<QCheckBox>("chkSpecial")->click();
    for (const char* name :
         {"cmbSpecialBold", "cmbSpecialItalics", "cmbSpezialUnderline", "cmbSpecialSmallCaps",
          "lblSmallCaps", "lblItalics", "lblBold", "lblUnderline"})
        EXPECT_TRUE(get(name)->isEnabled()) << name;
    get<QCheckBox>("chkHyperlinks")->click();
    for (const char* name : {"cmbHyperlinks", "txtHyperlinkAttribute", "txtHyperlinkReplace"})
        EXPECT_TRUE(get(name)->isEnabled()) << name;
    EXPECT_EQ(state.rules.chkSpecial, 1);
    EXPECT_EQ(state.rules.chkHyperlinks, 1);
}

// Each edit lands in state.rules at once, with no apply step; the level combo's text "3" comes
// back from levelNumber as the number 3.
TEST_F(MainWindowTest, FieldsWriteIntoTheRuleSet) {
    get<QComboBox>("cmbPStyle_9")->setEditText("Heading 2");
    get<QComboBox>("cmbTagStart_9")->setEditText("h2");
    get<QComboBox>("cmbTagLevel_9")->setCurrentText("3");
    get<QComboBox>("cmbSpecialItalics")->setEditText("em");
    get<QLineEdit>("txtRootElement")->setText("article");
    EXPECT_EQ(state.rules.row(9).styleName, "Heading 2");
    EXPECT_EQ(state.rules.row(9).tagText, "h2");
    EXPECT_EQ(state.rules.row(9).levelNumber(), 3);
    EXPECT_EQ(state.rules.cmbSpecialItalics, "em");
    EXPECT_EQ(state.rules.txtRootElement, "article");
}

// Menu ticks are stored as -1 for ticked and 0 for unticked, unlike the 1 used by check boxes.
// Whitespace starts ticked, so one trigger gives 0 and the next gives -1.
TEST_F(MainWindowTest, MenuTogglesFlipTheirTicks) {
    action("mnuWhitespace")->trigger();
    action("mnuIgnoreEmptyP")->trigger();
    EXPECT_EQ(state.rules.mnuWhitespace, 0);
    EXPECT_EQ(state.rules.mnuIgnoreEmptyP, -1);
    action("mnuWhitespace")->trigger();
    EXPECT_EQ(state.rules.mnuWhitespace, -1);

    // Unticking "Hide Word" shows the document view; ticking it hides it again.
    action("mnuHideWord")->trigger();
    EXPECT_FALSE(action("mnuHideWord")->isChecked());
    EXPECT_TRUE(window.documentView()->isVisible());
    action("mnuHideWord")->trigger();
    EXPECT_FALSE(window.documentView()->isVisible());
    // The third trigger unticks the entry and shows the view; closing the view from its own side
    // ticks the menu entry again.
    action("mnuHideWord")->trigger();
    window.documentView()->close();
    EXPECT_TRUE(action("mnuHideWord")->isChecked());
}

TEST_F(MainWindowTest, SpecialSettingsWindowShowsHidesAndKeepsItsValues) {
    SpecialWindow* special = window.specialWindow();
    EXPECT_FALSE(special->isVisible());
    action("mnuSpecialSettings")->trigger();
    EXPECT_TRUE(special->isVisible());
    EXPECT_TRUE(action("mnuSpecialSettings")->isChecked());
    EXPECT_EQ(special->findChild<QLineEdit*>("txtListTag")->text(), "ol type=\"A\"");
    EXPECT_TRUE(special->findChild<QCheckBox*>("chkAutoIncrement")->isChecked());

    special->findChild<QLineEdit*>("txtListTag")->setText("ul");
    special->findChild<QCheckBox*>("chkLists")->click();
    // Hide both hides the window and clears the menu tick, while the values edited in the window
    // stay in state.rules.
    special->findChild<QPushButton*>("cmdHide")->click();
    EXPECT_FALSE(special->isVisible());
    EXPECT_FALSE(action("mnuSpecialSettings")->isChecked());
    EXPECT_EQ(state.rules.txtListTag, "ul");
    EXPECT_EQ(state.rules.chkLists, 1);

    // Showing and hiding again keeps the text typed before.
    action("mnuSpecialSettings")->trigger();
    action("mnuSpecialSettings")->trigger();
    EXPECT_FALSE(special->isVisible());
    EXPECT_EQ(special->findChild<QLineEdit*>("txtListTag")->text(), "ul");
}

// A cancelled dialog changes neither the target nor the status. An accepted name is taken even
// when the file does not exist yet: it is shown in the field and moves the status on to the next
// step.
TEST_F(MainWindowTest, TargetDialog) {
    state.txtTarget = "/old/target.xml";
    window.refreshFromState();
    const QString status = get<QLabel>("lblInfoNeu")->text();

    window.selectTarget();  // cancelled: nothing changes, nothing is said
    ASSERT_EQ(desktop.fileRequests.size(), 1u);
    const FileRequest& request = desktop.fileRequests[0];
    EXPECT_EQ(request.title, "Select Target-File ");
    EXPECT_EQ(request.filter, "XML or XHTML File (xml, html, xhtml) (*.*ml)");
    // The dialog opens on the current target.
    EXPECT_EQ(request.fileName, "/old/target.xml");
    EXPECT_TRUE(request.save);
    EXPECT_EQ(state.txtTarget, "/old/target.xml");
    EXPECT_EQ(get<QLabel>("lblInfoNeu")->text(), status);
    EXPECT_TRUE(desktop.messages.empty());

    desktop.fileAnswers.push_back(QString("/new/not yet there.html"));
    // The menu entry opens the same dialog as selectTarget.
    action("mnuTarget")->trigger();
    EXPECT_EQ(state.txtTarget, "/new/not yet there.html");
    EXPECT_EQ(get<QLineEdit>("txtTarget")->text(), "/new/not yet there.html");
    EXPECT_EQ(get<QLabel>("lblInfoNeu")->text(),
              "ok, please set conversion rules, see menu 'Help' for details; press 'Convert' to "
              "start");
}

// Both help entries hand an address to the desktop instead of opening anything themselves; the
// command-line help is a message titled with the program name.
TEST_F(MainWindowTest, HelpLinksAndCommandLineHelpGoThroughTheDesktop) {
    action("mnuTutorial")->trigger();
    action("mnuWebSite")->trigger();
    ASSERT_EQ(desktop.addresses.size(), 2u);
    EXPECT_EQ(desktop.addresses[0].toLocalFile(), TAGLOOM_SOURCE_DIR "/data/Tutorial/index.html");
    EXPECT_EQ(desktop.addresses[1], QUrl(kProjectAddress));
    EXPECT_EQ(action("mnuWebSite")->text(), QString("&Online-Tutorial (") + kProjectAddress + ")");
    action("mnudCLHelp")->trigger();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].text.startsWith("commandline-syntax: tagloom /source:"));
    EXPECT_EQ(desktop.messages[0].title, "tagloom");
}

// Each companion is opened by its own trigger: the settings menu, unticking Hide Word, the info
// menu, and a click on a special field, which opens frmAtribute.
TEST_F(MainWindowTest, ClosingTheMainWindowClosesItsCompanions) {
    action("mnuSpecialSettings")->trigger();
    action("mnuHideWord")->trigger();
    action("mnuInfo")->trigger();
    QTest::mouseClick(get("txtAtribute_2"), Qt::LeftButton);
    QWidget* companions[] = {window.specialWindow(), window.documentView(),
                             window.findChild<QWidget*>("frmSplash"),
                             window.findChild<QWidget*>("frmAtribute")};
    for (QWidget* w : companions) ASSERT_TRUE(w && w->isVisible());
    action("mnuQuit")->trigger();
    EXPECT_FALSE(window.isVisible());
    // The object name shows which companion stayed visible.
    for (QWidget* w : companions) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

}  // namespace
}  // namespace tagloom::gui
