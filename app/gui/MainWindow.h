// frmMain: the main window over the program's one MainState. The fields show the RuleSet and
// write every edit straight into it; commands that change it refresh the fields.
#pragma once

#include <QMainWindow>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "app/MainState.h"
#include "app/gui/Desktop.h"
#include "base/RunReporter.h"
#include "convert/Conversion.h"
#include "rules/RuleFile.h"
#include "rules/StyleMatching.h"

class QAction;
class QCheckBox;
class QDockWidget;
class QTimer;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QThread;

namespace tagloom::gui {

class AboutBox;
class AttributeWindow;
class DocumentView;
class PreviewPane;
class GuiReporter;
class SpecialWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(MainState& state, Desktop& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Every field from the state, and the enabling rules from the check boxes.
    void refreshFromState();
    // After an analysis: the rows follow the document's styles by name, then the convert
    // buttons, the style lists, the status line and the document view (also for a start
    // whose command line named a source).
    void noteAnalysed();

    // True while the rule set differs from what was last loaded, saved or started anew.
    bool rulesChanged() const;
    // The size that shows everything without scrolling, within the screen's free area.
    QSize fittingSize(const QRect& available) const;
    // The geometry of the last session, when there is one; false otherwise.
    bool restoreSavedGeometry();

    // True while an analysis or a conversion runs on the worker thread.
    bool isBusy() const { return worker_ != nullptr; }

    SpecialWindow* specialWindow() const { return special_; }
    AttributeWindow* attributeWindow() const { return attributes_; }
    DocumentView* documentView() const { return documentView_; }
    PreviewPane* previewPane() const { return preview_; }
    QDockWidget* previewDock() const { return previewDock_; }

    // The commands behind the buttons and menu items.
    void selectSource();
    void selectTarget();
    void convert();
    void convertToHtml();
    void newRules();
    void loadRules();
    // Save Rules: to the rule-set file in use, or through the save dialog when there is none.
    // False when nothing was saved (cancelled or failed).
    bool saveRules();
    bool saveRulesAs();
    void importTags();
    void selectTemplate();
    void removeTemplate();
    void openAttributeEditor(int row);

    // The commands without their dialogs: a recent file, a dropped file.
    void analyseSource(const QString& path);
    void loadRulesFrom(const QString& path);

signals:
    // A command that ran on the worker thread has ended and the window takes input again.
    void commandFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void fillRecentMenu(QMenu* menu, const QString& kind);
    void arrangeTabOrder();
    QWidget* buildRuleGrid();
    QWidget* buildFormats();
    QWidget* buildFootnotes();
    QWidget* buildHyperlinks();
    QComboBox* tagCombo(const QString& name, std::string RuleSet::*field);
    QLineEdit* optionText(const QString& name, std::string RuleSet::*field);
    QCheckBox* optionCheck(const QString& name, const QString& caption, int RuleSet::*field);
    void applyEnablingRules();
    void setStatus(const QString& text);  // the status line, with all of it as its tooltip
    void showRowContent(int row);
    void showAnalysis(const StyleMatch& match);
    void setConvertEnabled(bool enabled);
    void setViewersEnabled(bool enabled);
    void setInputEnabled(bool enabled);
    // The file dialog of one kind ("source", "rules", ...), opening in the folder where the
    // user last chose a file of that kind; the chosen folder is remembered.
    std::optional<QString> askForFile(const char* kind, FileRequest request);
    // Asks "Save changes?" when the rules have changed; false when the user cancels.
    bool maybeSaveRules();
    bool saveRulesTo(const QString& path);
    void noteRulesSaved();
    // Before a run: refuses a target that is one of the run's inputs, and asks before
    // replacing an existing target the user did not choose for this document.
    bool targetMayBeWritten();
    // After a run: the status line says what failed; the viewers come on.
    void noteRunEnded(const RunResult& result);
    // Runs a conversion of the active document in the background. At its end the status
    // line and the viewers say how it went (noteRunEnded); an unexpected failure is reported
    // and brings back the state before the command; a written target is followed by
    // whenWritten, when given.
    void convertInBackground(const MainState& before,
                             std::function<RunResult(RunReporter&)> conversion,
                             std::function<void()> whenWritten = {});
    // The preview follows the rules: a change seen on two ticks in a row (so typing does not
    // start a conversion per key) is converted on a thread of its own.
    void previewTick();
    void startPreview(const std::string& key);

    // Runs work on a worker thread with the window disabled; done runs on the window's
    // thread afterwards with what the work threw (null when nothing).
    void runInBackground(std::function<void(RunReporter&)> work,
                         std::function<void(std::exception_ptr)> done);
    // The stop of a command that failed: the message with its number and reason, then the
    // settings as they were before the command. The program keeps running.
    // Returns the reason.
    QString reportUnexpected(const std::exception_ptr& failure, const MainState& before,
                             const char* prefix = "unerwarteter error nr:");

    MainState& state_;
    Desktop& desktop_;
    GuiReporter* reporter_;
    QThread* worker_ = nullptr;
    bool refreshing_ = false;
    // The rule set's file form when it was last loaded, saved or started anew.
    std::string savedRules_;
    // The target the user chose in the save dialog, or that a run wrote, for this document:
    // it is replaced without a question.
    std::string confirmedTarget_;
    RuleFileForm ruleForm_ = RuleFileForm::Rul;  // of the rule file loaded or saved last

    QScrollArea* scroll_;
    PreviewPane* preview_;
    QDockWidget* previewDock_;
    QTimer* previewTimer_;
    QThread* previewWorker_ = nullptr;
    std::string previewSeen_;   // the settings seen on the last tick
    std::string previewShown_;  // the settings the preview shows
    QLineEdit* txtSource_;
    QLineEdit* txtTarget_;
    QLineEdit* txtRuleset_;
    QLineEdit* txtTemplate_;
    QLineEdit* txtRootElement_;
    QPushButton* cmdConvert_;
    QPushButton* cmdToHTML_;
    QPushButton* cmdView_;
    QPushButton* cmdViewNotepad_;
    QProgressBar* barStatus_;
    QLabel* lblInfoNeu_;
    std::array<QComboBox*, RuleSet::kRows> cmbPStyle_{};
    std::array<QComboBox*, RuleSet::kRows> cmbTagStart_{};
    std::array<QComboBox*, RuleSet::kRows> cmbTagLevel_{};
    std::array<QLineEdit*, RuleSet::kRows> txtAtribute_{};
    std::vector<QComboBox*> tagLists_;  // the lists that a DTD import extends

    QAction* mnuConvert_;
    QAction* mnuToHTML_;
    QAction* mnuHideWord_;
    QAction* mnuWhitespace_;
    QAction* mnuIgnoreEmptyP_;
    QAction* mnuSpecialSettings_;

    SpecialWindow* special_;
    AttributeWindow* attributes_;
    DocumentView* documentView_;
    AboutBox* about_ = nullptr;
};

}  // namespace tagloom::gui
