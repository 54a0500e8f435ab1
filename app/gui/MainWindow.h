// frmMain: the main window over the program's one MainState. The fields show the RuleSet and
// write every edit straight into it; commands that change it refresh the fields.
#pragma once

#include <QMainWindow>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "app/gui/Desktop.h"
#include "convert/MainState.h"
#include "convert/RunReporter.h"
#include "rules/RuleFile.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace tagloom::gui {

class AboutBox;
class AttributeWindow;
class DocumentView;
class GuiReporter;
class SpecialWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(MainState& state, Desktop& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Every field from the state, and the enabling rules from the check boxes.
    void refreshFromState();
    // After an analysis: the convert buttons, the style lists, the status line and the
    // document view (also for a start whose command line named a source).
    void noteAnalysed();

    // True while an analysis or a conversion runs on the worker thread.
    bool isBusy() const { return worker_ != nullptr; }

    SpecialWindow* specialWindow() const { return special_; }
    AttributeWindow* attributeWindow() const { return attributes_; }
    DocumentView* documentView() const { return documentView_; }

    // The commands behind the buttons and menu items.
    void selectSource();
    void selectTarget();
    void convert();
    void convertToHtml();
    void loadRules();
    void saveRules();
    void importTags();
    void selectTemplate();
    void openAttributeEditor(int row);

signals:
    // A command that ran on the worker thread has ended and the window takes input again.
    void commandFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QWidget* buildRuleGrid();
    QWidget* buildFormats();
    QWidget* buildFootnotes();
    QWidget* buildHyperlinks();
    QComboBox* tagCombo(const QString& name, std::string RuleSet::*field);
    QLineEdit* optionText(const QString& name, std::string RuleSet::*field);
    QCheckBox* optionCheck(const QString& name, const QString& caption, int RuleSet::*field);
    void applyEnablingRules();
    void setInputEnabled(bool enabled);
    std::optional<QString> askForFile(const FileRequest& request);

    // Runs work on a worker thread with the window disabled; done runs on the window's
    // thread afterwards with what the work threw (null when nothing).
    void runInBackground(std::function<void(RunReporter&)> work,
                         std::function<void(std::exception_ptr)> done);
    // The stop of a command that failed: the message with its number and reason, then the
    // settings as they were before the command. The program keeps running.
    void reportUnexpected(std::exception_ptr failure, const MainState& before,
                          const char* prefix = "unerwarteter error nr:");

    MainState& state_;
    Desktop& desktop_;
    GuiReporter* reporter_;
    QThread* worker_ = nullptr;
    bool refreshing_ = false;
    RuleFileForm ruleForm_ = RuleFileForm::Rul;  // of the rule file loaded or saved last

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
