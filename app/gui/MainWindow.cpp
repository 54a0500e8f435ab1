/*
 * Builds and drives the main window: the source, target, rule-set and template bands, a grid of
 * RuleSet::kRows style rules in two halves, the hard-format, footnote and hyperlink options, a
 * preview dock, helper windows and the menus. Every editable widget writes straight into
 * state_.rules through a lambda, except while refreshFromState pushes the state into the widgets
 * with refreshing_ set. Analyses and conversions run through runInBackground on a QThread with the
 * input disabled while GuiReporter relays progress; a failure rolls state_ back to a copy taken
 * before and shows a numbered error. savedRules_ keeps the file form of the rules last saved or
 * loaded so that quitting, loading and new rule sets can ask to save first.
 */
#include "app/gui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/StartUp.h"
#include "app/TargetGuard.h"
#include "app/gui/AboutBox.h"
#include "app/gui/AttributeWindow.h"
#include "app/gui/ClickableLabel.h"
#include "app/gui/DocumentView.h"
#include "app/gui/GuiReporter.h"
#include "app/gui/PreviewPane.h"
#include "app/gui/SpecialWindow.h"
#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "base/MessageText.h"
#include "convert/Conversion.h"
#include "convert/Template.h"
#include "rules/DtdImport.h"
#include "rules/HtmlRules.h"
#include "rules/RuleFile.h"
#include "rules/StyleMatching.h"
#include "source/Analysis.h"
#include "source/SourceError.h"

namespace tagloom::gui {
namespace {

// The numbers of the unexpected-error message, one per kind of failure; the second line of
// the message names the file and the problem.
enum FailureNumber : int {
    kFailureSource = 101,    // the document cannot be opened or read
    kFailureRuleFile = 102,  // the rule-set file cannot be read, parsed or written
    kFailureDtd = 103,       // the DTD cannot be read or declares no usable tag list
    kFailureWrite = 104,     // a file cannot be written
    kFailureOther = 199,
};

// The catch clauses are tried in order, so the last std::exception clause only takes what the
// named kinds above it do not; reason receives the exception's text, or a fixed text for a
// non-standard throw.
int numberOf(const std::exception_ptr& failure, std::string& reason) {
    try {
        std::rethrow_exception(failure);
    } catch (const SourceError& e) {
        reason = e.what();
        return kFailureSource;
    } catch (const RuleFileError& e) {
        reason = e.what();
        return kFailureRuleFile;
    } catch (const DtdImportError& e) {
        reason = e.what();
        return kFailureDtd;
    } catch (const FileWriteError& e) {
        reason = e.what();
        return kFailureWrite;
    } catch (const std::exception& e) {
        reason = e.what();
        return kFailureOther;
    } catch (...) {
        reason = "unknown failure";
        return kFailureOther;
    }
}

// Tags offered before any DTD is imported.
const char* const kSeedTags[] = {"a",  "b",    "br", "div",  "em",     "h1",  "h2",  "h3", "i",
                                 "li", "note", "p",  "span", "strong", "sub", "sup", "u"};

// Adds a name in its sorted place (letter case ignored); a name already there is added again.
void insertSorted(QComboBox* combo, const QString& name) {
    // The scan stops at the first item that sorts after the name, so an equal name lands behind
    // its twin; inserting "div" into "b, em, p" stops at "em" and takes index 1. The result is
    // sorted only when the list was sorted before, as the seed tags are.
    int at = 0;
    while (at < combo->count() && combo->itemText(at).compare(name, Qt::CaseInsensitive) <= 0) ++at;
    combo->insertItem(at, name);
}

QLabel* boldLabel(const QString& text) {
    auto* label = new QLabel(text);
    // Plain text keeps a caption from ever being read as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// name may be null for labels no code looks up.
QLabel* plainLabel(const QString& text, const char* name = nullptr) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    return label;
}

QFrame* horizontalRule() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A path the user cannot type into: the window's colour behind it says so.
QLineEdit* displayField(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    // Only the active and inactive groups take the window colour; a disabled field keeps the
    // style's disabled look.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    edit->setPalette(palette);
    return edit;
}

// Where the window keeps what it remembers between sessions.
constexpr const char* kSettingsOrganisation = "tagloom";
constexpr const char* kSettingsApplication = "tagloom";
constexpr int kRecentCount = 8;

// The rule set as its file holds it: what "Save changes?" compares.
std::string savedForm(const RuleSet& rules) {
    // A rule set that cannot be put in file form compares unequal to every saved form, so it
    // always counts as changed and the user is asked before it is dropped.
    try {
        return FormatRuleFile(rules);
    } catch (const RuleFileError&) {
        return "\n";  // a text no file form equals: a field holds a line break
    }
}

// The files a run reads, with what each is to the user.
std::vector<RunInput> runInputs(const MainState& state) {
    // The target is refused when it names any of these; the template counts only when one is read
    // in (templateFrame.count above 0) and the character table only when chkUml is 1.
    std::vector<RunInput> inputs{{"the source document", state.txtSource},
                                 {"the rule set", state.rules.txtRuleset}};
    if (state.templateFrame.count > 0) inputs.push_back({"the template", state.rules.txtTemplate});
    if (state.rules.chkUml == 1) {
        inputs.push_back({"the character table",
                          (state.programDirectory / "char_conversion_table.txt").string()});
    }
    return inputs;
}

// A Word document or a rule set among dropped files; empty when there is none.
QString droppedFile(const QMimeData* data) {
    // The first local file whose suffix, in any letter case, is doc, docx or rul wins; remote
    // addresses and other files are skipped.
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (suffix == "doc" || suffix == "docx" || suffix == "rul") return url.toLocalFile();
    }
    return {};
}

QPushButton* button(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The status line and the progress bar keep their look while the window is disabled for a
// run: they are what the user watches then.
void keepActiveLook(QWidget* widget) {
    QPalette palette = widget->palette();
    // Every colour role of the Active group is copied into the Disabled group, so when
    // setInputEnabled(false) greys the central widget these two still look live.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    widget->setPalette(palette);
}

// The two overloads convert between std::string and QString through UTF-8, in whichever direction
// the argument asks.
std::string textOf(const QString& text) {
    return text.toStdString();
}
QString textOf(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

MainWindow::MainWindow(MainState& state, Desktop& desktop, QWidget* parent)
    : QMainWindow(parent), state_(state), desktop_(desktop) {
    setObjectName("frmMain");
    setWindowTitle(QString::fromStdString(MainWindowCaption()));
    setAcceptDrops(true);
    // Parented to the window, the reporter lives on the window's thread, which is what its
    // onWindowThread test compares against.
    reporter_ = new GuiReporter(desktop_, this);

    // Everything scrolls when the screen is smaller than the window's content.
    auto* central = new QWidget;
    central->setObjectName("content");
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(6);

    // Source, target, progress and status bands: one grid, the convert buttons span two rows.
    auto* top = new QGridLayout;
    txtSource_ = displayField("txtSource");
    txtTarget_ = displayField("txtTarget");
    auto* cmdSelectSource = button("cmdSelectSource", "...");
    auto* cmdSelectTarget = button("cmdSelectTarget", "...");
    for (QPushButton* b : {cmdSelectSource, cmdSelectTarget}) b->setFixedWidth(36);
    cmdConvert_ = button("cmdConvert", "Convert with userdef. rules");
    cmdToHTML_ = button("cmdToHTML", "Convert to HTML autom. rules");
    for (QPushButton* b : {cmdConvert_, cmdToHTML_}) {
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // The convert buttons stay off until showAnalysis has a document to convert.
        b->setEnabled(false);
    }
    barStatus_ = new QProgressBar;
    barStatus_->setObjectName("barStatus");
    // 0..100 holds until a run reports its own maximum.
    barStatus_->setRange(0, 100);
    barStatus_->setValue(0);
    barStatus_->setTextVisible(false);
    keepActiveLook(barStatus_);
    lblInfoNeu_ = plainLabel("select source (Word-Doc), see Menu \"File\"", "lblInfoNeu");
    // A long status text is cut, never widens the window; the tooltip holds all of it.
    lblInfoNeu_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    keepActiveLook(lblInfoNeu_);
    cmdViewNotepad_ = button("cmdViewNotepad", "View Source in Notepad");
    cmdView_ = button("cmdView", "View XML/HTML result");
    cmdViewNotepad_->setEnabled(false);
    cmdView_->setEnabled(false);

    top->addWidget(boldLabel("Source (doc)"), 0, 0);
    top->addWidget(txtSource_, 0, 1);
    top->addWidget(cmdSelectSource, 0, 2);
    top->addWidget(cmdConvert_, 0, 3, 2, 1);
    top->addWidget(cmdToHTML_, 0, 4, 2, 1);
    top->addWidget(boldLabel("Target (XML/HTML)"), 1, 0);
    top->addWidget(txtTarget_, 1, 1);
    top->addWidget(cmdSelectTarget, 1, 2);
    top->addWidget(barStatus_, 2, 0, 1, 3);
    top->addWidget(cmdViewNotepad_, 2, 3, 1, 2);
    top->addWidget(lblInfoNeu_, 3, 0, 1, 3);
    top->addWidget(cmdView_, 3, 3, 1, 2);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);
    layout->addWidget(horizontalRule());

    // Rule set and template bands.
    auto* files = new QGridLayout;
    txtRuleset_ = displayField("txtRuleset");
    txtTemplate_ = displayField("txtTemplate");
    auto* cmdLoadRule = button("cmdLoadRule", "Load Ruleset");
    auto* cmdSaveRule = button("cmdSaveRule", "Save Rules");
    auto* cmdImportTag = button("cmdImportTag", "Get Taglist from DTD");
    auto* cmdSelectTemp = button("cmdSelectTemp", "Select Template (Header)");
    // optionText ties the field to RuleSet::txtRootElement; its text also decides whether the
    // preview is shown as HTML.
    txtRootElement_ = optionText("txtRootElement", &RuleSet::txtRootElement);
    txtRootElement_->setFixedWidth(110);
    files->addWidget(plainLabel("Conv. Ruleset"), 0, 0);
    files->addWidget(txtRuleset_, 0, 1);
    auto* ruleButtons = new QHBoxLayout;
    ruleButtons->addWidget(cmdLoadRule);
    ruleButtons->addWidget(cmdSaveRule);
    ruleButtons->addWidget(cmdImportTag);
    files->addLayout(ruleButtons, 0, 2);
    files->addWidget(plainLabel("XML-Template"), 1, 0);
    files->addWidget(txtTemplate_, 1, 1);
    auto* templateLine = new QHBoxLayout;
    templateLine->addWidget(cmdSelectTemp);
    templateLine->addWidget(plainLabel(" Root-Tag:"));
    templateLine->addWidget(txtRootElement_);
    files->addLayout(templateLine, 1, 2);
    files->setColumnStretch(1, 1);
    layout->addLayout(files);
    layout->addWidget(horizontalRule());

    // Stretch 1 hands any spare height to the rule grid rather than to the option bands.
    layout->addWidget(buildRuleGrid(), 1);
    layout->addWidget(horizontalRule());
    layout->addWidget(buildFormats());
    layout->addWidget(buildFootnotes());
    layout->addWidget(buildHyperlinks());
    scroll_ = new QScrollArea;
    scroll_->setObjectName("scroll");
    scroll_->setWidget(central);
    // A resizable scroll widget grows with the window and only scrolls when the window is smaller
    // than its content.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    setCentralWidget(scroll_);
    // One look for the three frames, with a visible border in every desktop style.
    central->setStyleSheet(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 4px; margin-top: 0.7em;"
        " padding-top: 0.3em; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 4px; }"
        "QGroupBox#fraHardFormats { font-weight: bold; }");

    preview_ = new PreviewPane;
    previewDock_ = new QDockWidget("Preview", this);
    previewDock_->setObjectName("dockPreview");
    previewDock_->setWidget(preview_);
    previewDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea |
                                  Qt::BottomDockWidgetArea);
    addDockWidget(Qt::RightDockWidgetArea, previewDock_);
    previewDock_->hide();
    // The timer polls every 200 ms; previewTick starts a preview only once the inputs have stayed
    // the same for two ticks.
    previewTimer_ = new QTimer(this);
    previewTimer_->setInterval(200);
    connect(previewTimer_, &QTimer::timeout, this, &MainWindow::previewTick);
    previewTimer_->start();

    special_ = new SpecialWindow(state_.rules, this);
    attributes_ = new AttributeWindow(state_.rules, this);
    documentView_ = new DocumentView(this);
    buildMenus();
    // This has to come after buildMenus, since it also disables the two convert actions made
    // there.
    setConvertEnabled(false);

    connect(cmdSelectSource, &QPushButton::clicked, this, &MainWindow::selectSource);
    connect(cmdSelectTarget, &QPushButton::clicked, this, &MainWindow::selectTarget);
    connect(cmdConvert_, &QPushButton::clicked, this, &MainWindow::convert);
    connect(cmdToHTML_, &QPushButton::clicked, this, &MainWindow::convertToHtml);
    connect(cmdLoadRule, &QPushButton::clicked, this, &MainWindow::loadRules);
    connect(cmdSaveRule, &QPushButton::clicked, this, &MainWindow::saveRules);
    connect(cmdImportTag, &QPushButton::clicked, this, &MainWindow::importTags);
    connect(cmdSelectTemp, &QPushButton::clicked, this, &MainWindow::selectTemplate);
    connect(cmdView_, &QPushButton::clicked, this, [this] {
        const QString target = textOf(state_.txtTarget);
        if (!desktop_.openWithDefaultApplication(target)) {
            desktop_.message(this, "No program could be started to show " + target + ".",
                             kProgramTitle, MessageKind::Warning);
        }
    });
    connect(cmdViewNotepad_, &QPushButton::clicked, this, [this] {
        const QString target = textOf(state_.txtTarget);
        if (!desktop_.openInTextEditor(target)) {
            desktop_.message(this,
                             "No text editor could be started for " + target +
                                 ".\nSet $VISUAL or $EDITOR, or a default application for "
                                 "plain text.",
                             kProgramTitle, MessageKind::Warning);
        }
    });
    // Reporter signals are emitted on the window's thread, so these slots touch widgets directly.
    connect(reporter_, &GuiReporter::statusChanged, this, &MainWindow::setStatus);
    connect(reporter_, &GuiReporter::progressMaximumChanged, barStatus_,
            [this](int maximum) { barStatus_->setRange(0, std::max(1, maximum)); });
    connect(reporter_, &GuiReporter::progressValueChanged, barStatus_,
            [this](int value) { barStatus_->setValue(std::min(value, barStatus_->maximum())); });
    connect(attributes_, &AttributeWindow::stored, this, [this](int row) {
        // After Ok the row's summary field is redrawn from the row, and focus goes back to the
        // first style field.
        showRowContent(row);
        cmbPStyle_[0]->setFocus();
    });
    // closed comes for Ok and Cancel alike and gives the input back that openAttributeEditor took
    // away.
    connect(attributes_, &AttributeWindow::closed, this, [this] {
        setInputEnabled(true);
        activateWindow();
    });

    // The widgets show what the state already holds, for example a source or rule set named at
    // start; arrangeTabOrder looks widgets up by name, so it runs once all are built.
    refreshFromState();
    arrangeTabOrder();
    // The rules at start are the saved baseline, so closing at once asks nothing.
    savedRules_ = savedForm(state_.rules);
    // A target named on the command line was chosen by the user.
    confirmedTarget_ = state_.txtTarget;
}

MainWindow::~MainWindow() {
    // Both workers' lambdas use this window, so the destructor waits for them before the members
    // go away.
    if (worker_) worker_->wait();
    if (previewWorker_) previewWorker_->wait();
}

void MainWindow::buildMenus() {
    // add creates a named action; an empty key sequence leaves it without a shortcut.
    auto add = [](QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        return action;
    };
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    connect(add(file, "mnuSelectWord", "Select &Source (Word Doc)...", QKeySequence::Open),
            &QAction::triggered, this, &MainWindow::selectSource);
    QMenu* recentDocuments = file->addMenu("Recent &Documents");
    recentDocuments->setObjectName("mnuRecentDocuments");
    // The recent list is read from the settings each time the menu opens, so it shows what
    // addRecent last stored.
    connect(recentDocuments, &QMenu::aboutToShow, this,
            [this, recentDocuments] { fillRecentMenu(recentDocuments, "documents"); });
    connect(add(file, "mnuTarget", "Select &Target (XML or XHTML)...",
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)),
            &QAction::triggered, this, &MainWindow::selectTarget);
    file->addSeparator();
    mnuConvert_ =
        add(file, "mnuConvert", "&Convert with userdef. rules", QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuToHTML_ = add(file, "mnuToHTML", "Convert to &HTML autom. rules",
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(mnuConvert_, &QAction::triggered, this, &MainWindow::convert);
    connect(mnuToHTML_, &QAction::triggered, this, &MainWindow::convertToHtml);
    file->addSeparator();
    connect(add(file, "mnuNewRules", "&New Ruleset", QKeySequence::New), &QAction::triggered, this,
            &MainWindow::newRules);
    connect(add(file, "mnuLoadRule", "&Load Ruleset...", QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &MainWindow::loadRules);
    QMenu* recentRules = file->addMenu("&Recent Rulesets");
    recentRules->setObjectName("mnuRecentRules");
    connect(recentRules, &QMenu::aboutToShow, this,
            [this, recentRules] { fillRecentMenu(recentRules, "rulesets"); });
    connect(add(file, "mnuSaveRule", "Sa&ve Rules", QKeySequence::Save), &QAction::triggered, this,
            &MainWindow::saveRules);
    connect(add(file, "mnuSaveRuleAs", "Save Rules &As...", QKeySequence::SaveAs),
            &QAction::triggered, this, &MainWindow::saveRulesAs);
    file->addSeparator();
    connect(add(file, "mnuQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)), &QAction::triggered,
            this, &QWidget::close);

    QMenu* etc = menuBar()->addMenu("&Etc");
    etc->setObjectName("mnuEtc");
    // Ticked at start because the document view starts hidden; unticking shows it.
    mnuHideWord_ = add(etc, "mnuHideWord", "Hide &Word");
    mnuHideWord_->setCheckable(true);
    mnuHideWord_->setChecked(true);
    connect(mnuHideWord_, &QAction::toggled, this, [this](bool hidden) {
        documentView_->setVisible(!hidden);
        if (!hidden) documentView_->raise();
    });
    // Closing the view's own window ticks the item again, so the tick always matches the view.
    connect(documentView_, &DocumentView::closedByUser, this,
            [this] { mnuHideWord_->setChecked(true); });
    connect(add(etc, "mnuImport", "&Import Taglist from DTD..."), &QAction::triggered, this,
            &MainWindow::importTags);
    connect(add(etc, "mnuSelectTemp", "Select Te&mplate (Header)..."), &QAction::triggered, this,
            &MainWindow::selectTemplate);
    connect(add(etc, "mnuNoTemplate", "&Remove Template"), &QAction::triggered, this,
            &MainWindow::removeTemplate);
    etc->addSeparator();
    mnuWhitespace_ = add(etc, "mnuWhitespace", "Insert White&space");
    mnuIgnoreEmptyP_ = add(etc, "mnuIgnoreEmptyP", "Ignore &empty Paragraphs");
    for (auto [action, field] : {std::pair{mnuWhitespace_, &RuleSet::mnuWhitespace},
                                 std::pair{mnuIgnoreEmptyP_, &RuleSet::mnuIgnoreEmptyP}}) {
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this, field = field](bool ticked) {
            // These two options are stored as -1 when ticked and 0 when not; refreshFromState
            // takes any nonzero value as ticked.
            if (!refreshing_) state_.rules.*field = ticked ? -1 : 0;
        });
    }
    // The dock's own toggle action follows its visibility both ways, including when the user
    // closes the dock.
    QAction* showPreview = previewDock_->toggleViewAction();
    showPreview->setObjectName("mnuPreview");
    showPreview->setText("Show &Preview");
    showPreview->setShortcut(QKeySequence(Qt::Key_F6));
    etc->addAction(showPreview);
    etc->addSeparator();
    mnuSpecialSettings_ = add(etc, "mnuSpecialSettings", "Show 'Special Settin&gs'");
    mnuSpecialSettings_->setCheckable(true);
    connect(mnuSpecialSettings_, &QAction::toggled, this, [this](bool shown) {
        special_->setVisible(shown);
        if (shown) special_->raise();
    });
    connect(special_, &SpecialWindow::closedByUser, this,
            [this] { mnuSpecialSettings_->setChecked(false); });

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    std::filesystem::path directory = state_.programDirectory;
    // An empty programDirectory falls back to the folder of the running program.
    if (directory.empty()) directory = textOf(QCoreApplication::applicationDirPath());
    const QString tutorial = textOf((directory / "Tutorial" / "index.html").string());
    // A single & in the path would become a mnemonic marker; doubling it shows the path as
    // written.
    QString caption = "Help / &Tutorial  (" + QString(tutorial).replace('&', "&&") + ")";
    connect(add(help, "mnuTutorial", caption, QKeySequence::HelpContents), &QAction::triggered,
            this, [this, tutorial] { desktop_.openAddress(QUrl::fromLocalFile(tutorial)); });
    connect(add(help, "mnuWebSite", QString("&Online-Tutorial (") + kProjectAddress + ")"),
            &QAction::triggered, this, [this] { desktop_.openAddress(QUrl(kProjectAddress)); });
    connect(add(help, "mnudCLHelp", "&Commandline Help"), &QAction::triggered, this,
            [this] { desktop_.message(this, kMenuSyntaxHelp, kProgramTitle); });
    help->addSeparator();
    connect(add(help, "mnuInfo", "&About tagloom"), &QAction::triggered, this, [this] {
        // The About box is made on first use and kept; later calls only show and raise it.
        if (!about_) about_ = new AboutBox(desktop_, this);
        about_->show();
        about_->raise();
    });
}

void MainWindow::fillRecentMenu(QMenu* menu, const QString& kind) {
    // The menu is rebuilt from scratch on each opening, so stale entries never stay.
    menu->clear();
    const QStringList files = QSettings(kSettingsOrganisation, kSettingsApplication)
                                  .value("recent/" + kind)
                                  .toStringList();
    if (files.isEmpty()) menu->addAction("(none)")->setEnabled(false);
    int n = 0;
    for (const QString& path : files) {
        ++n;
        QString caption = path;
        caption.replace('&', "&&");
        // Only the first nine entries get the mnemonics &1 to &9; further entries show the bare
        // path.
        if (n < 10) caption = "&" + QString::number(n) + "  " + caption;
        QAction* action = menu->addAction(caption);
        // An entry whose file no longer exists stays listed but cannot be chosen.
        action->setEnabled(QFileInfo::exists(path));
        connect(action, &QAction::triggered, this, [this, kind, path] {
            if (kind == "documents") {
                analyseSource(path);
            } else if (maybeSaveRules()) {
                loadRulesFrom(path);
            }
        });
    }
}

QWidget* MainWindow::buildRuleGrid() {
    auto* box = new QWidget;
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(boldLabel("Paragraph-Styles"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    constexpr int kHalf = RuleSet::kRows / 2;
    constexpr int kColumnsPerHalf = 5;  // four fields and a gap
    for (int half = 0; half < 2; ++half) {
        const int c0 = half * kColumnsPerHalf;
        int c = c0;
        for (const char* heading : {"Word Format", "XML-Tag", "Level", "Special"})
            grid->addWidget(plainLabel(heading), 0, c++);
    }
    // Column 4 is the empty gap between the two halves.
    grid->setColumnMinimumWidth(4, 18);
    // Wider windows give the room to the names and the Special column.
    for (int c0 : {0, kColumnsPerHalf}) {
        grid->setColumnStretch(c0, 3);
        grid->setColumnStretch(c0 + 1, 2);
        grid->setColumnStretch(c0 + 3, 3);
    }
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r - 1);
        const QString n = QString::number(r);
        const int line = 1 + (r - 1) % kHalf;
        const int c0 = (r - 1) / kHalf * kColumnsPerHalf;

        auto* style = new QComboBox;
        style->setObjectName("cmbPStyle_" + n);
        style->setEditable(true);
        // NoInsert keeps typed text out of the item list; the text still reaches the rule through
        // currentTextChanged.
        style->setInsertPolicy(QComboBox::NoInsert);
        style->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        style->setMinimumContentsLength(12);
        connect(style, &QComboBox::currentTextChanged, this, [this, r](const QString& text) {
            if (!refreshing_) state_.rules.row(r).styleName = textOf(text);
        });

        auto* tag = new QComboBox;
        tag->setObjectName("cmbTagStart_" + n);
        tag->setEditable(true);
        tag->setInsertPolicy(QComboBox::NoInsert);
        tag->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        tag->setMinimumContentsLength(7);
        for (const char* seed : kSeedTags) tag->addItem(seed);
        connect(tag, &QComboBox::currentTextChanged, this, [this, r](const QString& text) {
            if (!refreshing_) state_.rules.row(r).tagText = textOf(text);
        });
        // tagLists_ gathers every tag combo so that importTags can offer the DTD's names in each
        // of them.
        tagLists_.push_back(tag);

        auto* level = new QComboBox;
        level->setObjectName("cmbTagLevel_" + n);
        level->addItems({"1", "2", "3", "4", "5"});
        // The level combo is not editable, so a level can only be one of 1 to 5 as chosen here.
        connect(level, &QComboBox::currentTextChanged, this, [this, r](const QString& text) {
            if (!refreshing_) state_.rules.row(r).level = textOf(text);
        });

        auto* summary = new QLineEdit;
        summary->setObjectName("txtAtribute_" + n);
        summary->setReadOnly(true);
        summary->setMinimumWidth(120);
        summary->setCursor(Qt::PointingHandCursor);
        // The row number is kept as a property, which eventFilter reads to know which row's editor
        // to open.
        summary->setProperty("row", r);
        summary->installEventFilter(this);

        for (QWidget* w : std::initializer_list<QWidget*>{style, tag, summary})
            w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(style, line, c0);
        grid->addWidget(tag, line, c0 + 1);
        grid->addWidget(level, line, c0 + 2);
        grid->addWidget(summary, line, c0 + 3);
        cmbPStyle_[i] = style;
        cmbTagStart_[i] = tag;
        cmbTagLevel_[i] = level;
        txtAtribute_[i] = summary;
    }
    outer->addLayout(grid);
    outer->addStretch();
    return box;
}

// Builds an editable tag combo bound to one string member of RuleSet through a member pointer,
// with the seed tags offered and a place in tagLists_.
QComboBox* MainWindow::tagCombo(const QString& name, std::string RuleSet::*field) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(6);
    for (const char* seed : kSeedTags) combo->addItem(seed);
    connect(combo, &QComboBox::currentTextChanged, this, [this, field](const QString& text) {
        if (!refreshing_) state_.rules.*field = textOf(text);
    });
    tagLists_.push_back(combo);
    return combo;
}

QLineEdit* MainWindow::optionText(const QString& name, std::string RuleSet::*field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        if (!refreshing_) state_.rules.*field = textOf(text);
    });
    return edit;
}

QCheckBox* MainWindow::optionCheck(const QString& name, const QString& caption,
                                   int RuleSet::*field) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    // A ticked box stores 1 and an unticked one 0, then the enabling is worked out again so the
    // fields the box rules follow at once.
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        if (refreshing_) return;
        state_.rules.*field = on ? 1 : 0;
        applyEnablingRules();
    });
    return box;
}

QWidget* MainWindow::buildFormats() {
    auto* band = new QWidget;
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);

    auto* hard = new QGroupBox("\"Hard\" Formats");
    hard->setObjectName("fraHardFormats");
    auto* grid = new QGridLayout(hard);
    // The tick spans all five columns of the frame, above the four format fields it switches on.
    grid->addWidget(optionCheck("chkSpecial",
                                "check and convert these hard formats (slow, use "
                                "Paragraph-Styles if possible):",
                                &RuleSet::chkSpecial),
                    0, 0, 1, 5);
    grid->addWidget(plainLabel("Italic", "lblItalics"), 1, 0);
    grid->addWidget(tagCombo("cmbSpecialItalics", &RuleSet::cmbSpecialItalics), 1, 1);
    grid->addWidget(plainLabel("Underline", "lblUnderline"), 1, 2);
    grid->addWidget(tagCombo("cmbSpezialUnderline", &RuleSet::cmbSpezialUnderline), 1, 3);
    grid->addWidget(plainLabel("Bold", "lblBold"), 2, 0);
    grid->addWidget(tagCombo("cmbSpecialBold", &RuleSet::cmbSpecialBold), 2, 1);
    grid->addWidget(plainLabel("Small Caps", "lblSmallCaps"), 2, 2);
    grid->addWidget(tagCombo("cmbSpecialSmallCaps", &RuleSet::cmbSpecialSmallCaps), 2, 3);
    grid->setColumnStretch(4, 1);
    row->addWidget(hard, 1);

    auto* side = new QVBoxLayout;
    auto* lineBreak = new QHBoxLayout;
    lineBreak->addWidget(plainLabel("Tag for Line Break"));
    lineBreak->addWidget(tagCombo("cmbSpezialLineBreak", &RuleSet::cmbSpezialLineBreak));
    lineBreak->addStretch();
    side->addLayout(lineBreak);
    side->addWidget(
        optionCheck("chkUml", "Use char_conversion_table.txt (Unicode)", &RuleSet::chkUml));
    side->addWidget(optionCheck("chkMergeTags", "merge tags (e.g. replace '<i><i>' with '<i>')",
                                &RuleSet::chkMergeTags));
    auto* help = new ClickableLabel("Help/Tutorials: tagloom Website");
    help->setObjectName("lblHilfe");
    help->setTextFormat(Qt::PlainText);
    help->setAlignment(Qt::AlignCenter);
    StyleAsLink(help, true);
    help->setCursor(Qt::WhatsThisCursor);
    connect(help, &ClickableLabel::clicked, this,
            [this] { desktop_.openAddress(QUrl(kProjectAddress)); });
    side->addWidget(help);
    row->addLayout(side);
    return band;
}

QWidget* MainWindow::buildFootnotes() {
    auto* frame = new QGroupBox("Footnotes");
    auto* row = new QHBoxLayout(frame);
    row->addWidget(optionCheck("chkFussnote", "Tag:", &RuleSet::chkFussnote));
    row->addWidget(tagCombo("cmbFussnoteTag", &RuleSet::cmbFussnoteTag));
    row->addSpacing(16);
    row->addWidget(optionCheck("chkFussnoteNr",
                               "index as attribute, e. g. <note n=\"1\">Text ...</note>",
                               &RuleSet::chkFussnoteNr));
    auto* number = new QComboBox;
    number->setObjectName("cmbFussnoteNr");
    number->setEditable(true);
    number->setInsertPolicy(QComboBox::NoInsert);
    number->setFixedWidth(90);
    // Three attribute names are offered, but the field is editable and takes any name.
    number->addItems({"id", "n", "nr"});
    connect(number, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!refreshing_) state_.rules.cmbFussnoteNr = textOf(text);
    });
    row->addWidget(number);
    row->addStretch();
    return frame;
}

QWidget* MainWindow::buildHyperlinks() {
    auto* frame = new QGroupBox("Hyperlinks");
    auto* row = new QHBoxLayout(frame);
    row->addWidget(optionCheck("chkHyperlinks", "Tag:", &RuleSet::chkHyperlinks));
    row->addWidget(tagCombo("cmbHyperlinks", &RuleSet::cmbHyperlinks));
    row->addSpacing(16);
    row->addWidget(plainLabel("attribute"));
    QLineEdit* attribute = optionText("txtHyperlinkAttribute", &RuleSet::txtHyperlinkAttribute);
    attribute->setFixedWidth(110);
    row->addWidget(attribute);
    row->addSpacing(16);
    row->addWidget(plainLabel("Replace \".doc\" with"));
    QLineEdit* replace = optionText("txtHyperlinkReplace", &RuleSet::txtHyperlinkReplace);
    replace->setFixedWidth(110);
    row->addWidget(replace);
    row->addStretch();
    return frame;
}

void MainWindow::applyEnablingRules() {
    const RuleSet& rules = state_.rules;
    auto enable = [this](std::initializer_list<const char*> names, bool on) {
        // Widgets are found by object name, so each name here must match the one set when the
        // widget was built.
        for (const char* name : names) findChild<QWidget*>(name)->setEnabled(on);
    };
    enable({"cmbSpecialBold", "cmbSpecialItalics", "cmbSpezialUnderline", "cmbSpecialSmallCaps",
            "lblSmallCaps", "lblItalics", "lblBold", "lblUnderline"},
           rules.chkSpecial == 1);
    // Each box rules its own fields only: unticking the footnotes leaves the number's name
    // as its own box says.
    enable({"cmbFussnoteTag", "chkFussnoteNr"}, rules.chkFussnote == 1);
    enable({"cmbFussnoteNr"}, rules.chkFussnoteNr == 1);
    enable({"cmbHyperlinks", "txtHyperlinkAttribute", "txtHyperlinkReplace"},
           rules.chkHyperlinks == 1);
}

void MainWindow::refreshFromState() {
    // With refreshing_ set, every setText and setChecked below fires its change signal but the
    // slots return without writing into the rules.
    refreshing_ = true;
    const RuleSet& rules = state_.rules;
    txtSource_->setText(textOf(state_.txtSource));
    txtTarget_->setText(textOf(state_.txtTarget));
    txtRuleset_->setText(textOf(rules.txtRuleset));
    txtTemplate_->setText(textOf(rules.txtTemplate));
    txtRootElement_->setText(textOf(rules.txtRootElement));
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        const std::size_t i = static_cast<std::size_t>(r - 1);
        const StyleRule& row = rules.row(r);
        cmbPStyle_[i]->setEditText(textOf(row.styleName));
        cmbTagStart_[i]->setEditText(textOf(row.tagText));
        // The level combo is not editable, so setCurrentText picks a matching item and leaves the
        // choice unchanged for a level outside 1 to 5.
        cmbTagLevel_[i]->setCurrentText(textOf(row.level));
        showRowContent(r);
    }
    for (auto [name, field] : {std::pair{"cmbSpezialLineBreak", &RuleSet::cmbSpezialLineBreak},
                               std::pair{"cmbSpecialItalics", &RuleSet::cmbSpecialItalics},
                               std::pair{"cmbSpecialBold", &RuleSet::cmbSpecialBold},
                               std::pair{"cmbSpezialUnderline", &RuleSet::cmbSpezialUnderline},
                               std::pair{"cmbSpecialSmallCaps", &RuleSet::cmbSpecialSmallCaps},
                               std::pair{"cmbFussnoteTag", &RuleSet::cmbFussnoteTag},
                               std::pair{"cmbFussnoteNr", &RuleSet::cmbFussnoteNr},
                               std::pair{"cmbHyperlinks", &RuleSet::cmbHyperlinks}}) {
        findChild<QComboBox*>(name)->setEditText(textOf(rules.*field));
    }
    for (auto [name, field] : {std::pair{"txtHyperlinkAttribute", &RuleSet::txtHyperlinkAttribute},
                               std::pair{"txtHyperlinkReplace", &RuleSet::txtHyperlinkReplace}}) {
        findChild<QLineEdit*>(name)->setText(textOf(rules.*field));
    }
    for (auto [name, field] :
         {std::pair{"chkSpecial", &RuleSet::chkSpecial}, std::pair{"chkUml", &RuleSet::chkUml},
          std::pair{"chkMergeTags", &RuleSet::chkMergeTags},
          std::pair{"chkFussnote", &RuleSet::chkFussnote},
          std::pair{"chkFussnoteNr", &RuleSet::chkFussnoteNr},
          std::pair{"chkHyperlinks", &RuleSet::chkHyperlinks}}) {
        // Only exactly 1 ticks a box; any other stored value shows unticked.
        findChild<QCheckBox*>(name)->setChecked(rules.*field == 1);
    }
    mnuWhitespace_->setChecked(rules.mnuWhitespace != 0);
    mnuIgnoreEmptyP_->setChecked(rules.mnuIgnoreEmptyP != 0);
    // refreshing_ is cleared before applyEnablingRules, which reads the state, not the widgets;
    // special_ refreshes its own widgets.
    refreshing_ = false;
    special_->refresh();
    applyEnablingRules();
}

void MainWindow::showRowContent(int row) {
    // Everything the row carries, computed from the row itself: the stored summary text is
    // not rebuilt by every producer (the automatic HTML rules set slot 1 without it).
    QLineEdit* field = txtAtribute_[static_cast<std::size_t>(row - 1)];
    const QString text = textOf(RowContentText(state_.rules.row(row)));
    field->setText(text);
    // Cursor at 0 so a long summary shows its beginning, not its end.
    field->setCursorPosition(0);
    field->setToolTip(text.isEmpty() ? QString("click to set the attributes of this row")
                                     : text + "\n(click to change the attributes of this row)");
}

void MainWindow::setStatus(const QString& text) {
    // The label may cut a long text, so the tooltip keeps all of it.
    lblInfoNeu_->setText(text);
    lblInfoNeu_->setToolTip(text);
}

void MainWindow::setConvertEnabled(bool enabled) {
    for (QPushButton* b : {cmdConvert_, cmdToHTML_}) b->setEnabled(enabled);
    for (QAction* a : {mnuConvert_, mnuToHTML_}) a->setEnabled(enabled);
}

void MainWindow::setViewersEnabled(bool enabled) {
    for (QPushButton* b : {cmdView_, cmdViewNotepad_}) b->setEnabled(enabled);
}

bool MainWindow::rulesChanged() const {
    // Compares the file form, so edits that leave the saved text unchanged, such as typing and
    // then undoing, do not count as changes.
    return savedForm(state_.rules) != savedRules_;
}

void MainWindow::noteAnalysed() {
    // Work already saved stays saved: the rows only move and gain proposals.
    const bool saved = !rulesChanged();
    const StyleMatch match = MatchRulesToStyles(state_.rules, state_.UsedStyles, ProposedTag);
    // Only rules that were saved before matching become the new baseline; unsaved edits stay
    // unsaved.
    if (saved) savedRules_ = savedForm(state_.rules);
    showAnalysis(match);
}

void MainWindow::showAnalysis(const StyleMatch& match) {
    setConvertEnabled(true);
    // Rows 1..16 offer the first sixteen styles of the document, in order of first use.
    refreshing_ = true;
    QStringList offered;
    for (std::size_t e = 0; e < static_cast<std::size_t>(RuleSet::kRows); ++e)
        offered << (e < state_.UsedStyles.size() ? textOf(state_.UsedStyles[e]) : QString());
    for (QComboBox* style : cmbPStyle_) {
        // clear also drops the edit text; refreshFromState below puts each row's style name back.
        style->clear();
        style->addItems(offered);
    }
    refreshing_ = false;
    refreshFromState();
    if (state_.document) {
        std::string status = AnalysisStatusText(state_.document->characterCount(),
                                                state_.ParagraphCount, state_.UsedStyleCount());
        // The rows' pairing goes before the request to choose a target.
        const std::size_t cut = status.find(" -- ");
        // Without " -- " in the status the pairing text is added at the end; with it, the pairing
        // goes in just before that first separator.
        status.insert(cut == std::string::npos ? status.size() : cut,
                      " -- " + StyleMatchText(match));
        setStatus(textOf(status));
    }
    barStatus_->setValue(0);
    documentView_->setDocument(state_.document, textOf(state_.txtSource));
    // Without a document the preview is told there are no paragraphs.
    preview_->setParagraphCount(state_.document ? state_.ParagraphCount : 0);
    // Clearing the last shown key makes the next tick preview the new document even if all else
    // matches.
    previewShown_.clear();
}

void MainWindow::previewTick() {
    // No preview without a document, during a run, while one is still being made, or while the
    // dock is hidden.
    if (!state_.document || isBusy() || previewWorker_ || !previewDock_->isVisible()) return;
    // Everything that shapes the output: the rules as saved, the option the file lacks, the
    // paragraphs chosen, the document.
    std::string key = savedForm(state_.rules);
    key += '\n' + std::to_string(state_.rules.chkMergeTags) + '\n' +
           std::to_string(preview_->firstParagraph()) + '\n' + state_.txtSource + '\n' +
           std::to_string(reinterpret_cast<std::uintptr_t>(state_.document.get()));
    if (key == previewShown_) return;
    // A key has to be seen on two ticks in a row, so about 200 ms without change, before a preview
    // starts; typing does not start one per key.
    if (key != previewSeen_) {
        previewSeen_ = std::move(key);
        return;
    }
    startPreview(key);
}

void MainWindow::startPreview(const std::string& key) {
    // A copy of what a run reads, taken here on the window's thread: the worker never sees
    // the state while the user edits it.
    auto snapshot = std::make_shared<MainState>();
    snapshot->rules = state_.rules;
    snapshot->document = state_.document;
    snapshot->ParagraphCount = state_.ParagraphCount;
    snapshot->programDirectory = state_.programDirectory;
    const std::int64_t first = preview_->firstParagraph();
    // The output is shown as HTML when the root element is body or html.
    const bool html =
        state_.rules.txtRootElement == "body" || state_.rules.txtRootElement == "html";
    auto result = std::make_shared<PreviewResult>();
    // result is shared between the worker, which fills it, and the finished slot, which reads it
    // once the thread has ended.
    previewWorker_ = QThread::create([snapshot, first, result] {
        *result = PreviewParagraphs(*snapshot, first, PreviewPane::kParagraphs);
    });
    connect(previewWorker_, &QThread::finished, this, [this, key, result, html] {
        previewWorker_->deleteLater();
        // A null previewWorker_ lets the next tick start another preview.
        previewWorker_ = nullptr;
        // The key of what is now shown; previewTick skips work while the inputs still give this
        // key.
        previewShown_ = key;
        preview_->showResult(*result, html);
    });
    previewWorker_->start();
}

void MainWindow::setInputEnabled(bool enabled) {
    // The central widget and the menus, not the window itself: the attribute editor and
    // the other windows are its children and would go grey with it.
    centralWidget()->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
    // Drops are refused too while the input is off, the same as dragEnterEvent refuses them.
    setAcceptDrops(enabled);
}

std::optional<QString> MainWindow::askForFile(const char* kind, FileRequest request) {
    QSettings settings(kSettingsOrganisation, kSettingsApplication);
    const QString key = QString("folders/") + kind;
    const QString folder = settings.value(key).toString();
    // A remembered folder for this kind replaces the proposed one, but only while it still exists
    // as a folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) request.directory = folder;
    std::optional<QString> path = desktop_.chooseFile(this, request);
    // The chosen file's absolute folder is remembered for the next dialog of the same kind; a
    // cancel leaves it as it was.
    if (path && !path->isEmpty()) settings.setValue(key, QFileInfo(*path).absolutePath());
    return path;
}

namespace {

void addRecent(const QString& kind, const QString& path) {
    QSettings settings(kSettingsOrganisation, kSettingsApplication);
    const QString key = "recent/" + kind;
    QStringList files = settings.value(key).toStringList();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // removeAll and prepend move a known file to the front instead of listing it twice; mid keeps
    // the first kRecentCount, so a ninth file pushes out the oldest.
    files.removeAll(absolute);
    files.prepend(absolute);
    settings.setValue(key, files.mid(0, kRecentCount));
}

}  // namespace

void MainWindow::runInBackground(std::function<void(RunReporter&)> work,
                                 std::function<void(std::exception_ptr)> done) {
    // The input goes off before the thread starts, so the state the worker reads is not edited
    // meanwhile.
    setInputEnabled(false);
    special_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // failure is shared because the worker writes it and the finished slot reads it after the
    // thread ends.
    auto failure = std::make_shared<std::exception_ptr>();
    worker_ = QThread::create([this, work = std::move(work), failure] {
        try {
            // Every exception is caught inside the thread and handed over; none leaves the thread
            // function.
            work(*reporter_);
        } catch (...) {
            *failure = std::current_exception();
        }
    });
    connect(worker_, &QThread::finished, this, [this, done = std::move(done), failure] {
        // The connection's context is this window, so this slot runs on the window's thread after
        // the worker has ended.
        worker_->deleteLater();
        worker_ = nullptr;
        QApplication::restoreOverrideCursor();
        setInputEnabled(true);
        special_->setEnabled(true);
        // What the worker reported last is shown before done runs, so the status line shows where
        // the run stopped when done's messages appear.
        reporter_->deliverPending();
        done(*failure);
        emit commandFinished();
    });
    worker_->start();
}

QString MainWindow::reportUnexpected(const std::exception_ptr& failure, const MainState& before,
                                     const char* prefix) {
    std::string reason;
    const int number = numberOf(failure, reason);
    // The state goes back to the copy from before the command and the widgets follow, then the
    // numbered message is shown; the reason is returned for the status line.
    state_ = before;
    refreshFromState();
    desktop_.message(this, QString(prefix) + QString::number(number) + "\n" + textOf(reason),
                     kProgramTitle, MessageKind::Error);
    return textOf(reason);
}

void MainWindow::selectSource() {
    const auto path = askForFile("source", {"Select Word File", "Word File (*.doc *.docx)",
                                            QString(), QDir::currentPath(), false});
    // A cancelled or empty choice leaves everything as it was.
    if (!path || path->isEmpty()) return;
    analyseSource(*path);
}

void MainWindow::analyseSource(const QString& path) {
    // before is the rollback point for a failed analysis; status is the status text to put back
    // then.
    const MainState before = state_;
    state_.txtSource = textOf(path);
    txtSource_->setText(path);
    const QString status = lblInfoNeu_->text();
    setStatus("please wait, checking doc ...");
    // The path is copied for the worker rather than read from state_, which the analysis itself
    // writes.
    const std::string source = state_.txtSource;
    runInBackground(
        [this, source](RunReporter& reporter) { AnalyseSourceFile(state_, source, reporter); },
        [this, before, status, path](const std::exception_ptr& failure) {
            if (failure) {
                barStatus_->setValue(0);
                setStatus(status);
                reportUnexpected(failure, before);
                return;
            }
            // The analysis wrote the document's styles into the rows by position; the rows
            // as they were follow their style names instead.
            state_.rules.rows = before.rules.rows;
            // A different source means the user's agreement to overwrite the target no longer
            // holds; the next convert asks again if the target exists.
            if (state_.txtSource != before.txtSource) confirmedTarget_.clear();
            addRecent("documents", path);
            noteAnalysed();
            // What the reader read around, once the analysis stands.
            if (state_.document && !state_.document->warnings().empty()) {
                QString text = "The document was read, but parts of it are damaged:";
                for (const std::string& warning : state_.document->warnings())
                    text += "\n- " + textOf(warning);
                desktop_.message(this, text, kProgramTitle);
            }
        });
}

void MainWindow::selectTarget() {
    const auto path =
        askForFile("target", {"Select Target-File ", "XML or XHTML File (xml, html, xhtml) (*.*ml)",
                              textOf(state_.txtTarget), QDir::currentPath(), true});
    if (!path || path->isEmpty()) return;
    // The save dialog has asked before choosing an existing file.
    state_.txtTarget = textOf(*path);
    // The save dialog has confirmed this file, so targetMayBeWritten asks no more about it.
    confirmedTarget_ = state_.txtTarget;
    txtTarget_->setText(*path);
    setStatus(
        "ok, please set conversion rules, see menu 'Help' for details; press 'Convert' to start");
}

bool MainWindow::targetMayBeWritten() {
    const std::string& target = state_.txtTarget;
    if (target.empty()) return true;  // the run itself asks for one
    // The same checks as on the command line: never one of the run's inputs, however
    // written, and only a regular file in a folder that takes new files.
    const std::string refusal = TargetRefusal(target, runInputs(state_));
    if (!refusal.empty()) {
        QString text = textOf(refusal);
        // The refusal starts lower case to fit the status line; the message box gets it with a
        // capital and a full stop.
        text[0] = text[0].toUpper();
        desktop_.message(this, text + ".", kProgramTitle, MessageKind::Error);
        setStatus("not converted: " + textOf(refusal));
        return false;
    }
    std::error_code error;
    // The error_code form of exists does not throw; a path it cannot check counts as absent. A
    // target already confirmed is not asked about again.
    if (target != confirmedTarget_ && std::filesystem::exists(target, error)) {
        if (!desktop_.ask(this,
                          "The target file " + textOf(target) +
                              " already exists.\nDo you want to replace it?",
                          kProgramTitle)) {
            setStatus("not converted: the existing target was kept");
            return false;
        }
    }
    return true;
}

void MainWindow::noteRunEnded(const RunResult& result) {
    switch (result.outcome) {
        case RunOutcome::NoTarget:
            // With no target chosen nothing was written, and the viewers stay as they were.
            return;
        case RunOutcome::Written:
            // A written file becomes the confirmed target, so converting again replaces it without
            // asking.
            confirmedTarget_ = state_.txtTarget;
            break;
        default:
            setStatus("conversion failed: " + textOf(result.error));
            break;
    }
    // Viewers go on for a written file and for a failed run alike.
    setViewersEnabled(true);
}

void MainWindow::convertInBackground(const MainState& before,
                                     std::function<RunResult(RunReporter&)> conversion,
                                     std::function<void()> whenWritten) {
    // result is shared because the worker fills it and the done callback reads it.
    auto result = std::make_shared<RunResult>();
    runInBackground([result, conversion = std::move(conversion)](
                        RunReporter& reporter) { *result = conversion(reporter); },
                    [this, before, result,
                     whenWritten = std::move(whenWritten)](const std::exception_ptr& failure) {
                        if (failure) {
                            const QString reason = reportUnexpected(failure, before);
                            setStatus("conversion failed: " + reason);
                            return;
                        }
                        noteRunEnded(*result);
                        // whenWritten runs only after a file was actually written.
                        if (result->outcome == RunOutcome::Written && whenWritten) whenWritten();
                    });
}

void MainWindow::convert() {
    if (!targetMayBeWritten()) return;
    // before is state_ as it is now, copied into the done callback as the rollback point.
    convertInBackground(state_,
                        [this](RunReporter& reporter) { return ConvertClick(state_, reporter); });
}

void MainWindow::convertToHtml() {
    const MainState before = state_;
    // Whether the rules were saved is taken before PrepareHtmlConversion changes them.
    const bool saved = !rulesChanged();
    bool templateRead = false;
    try {
        // This runs on the window's thread and may change state_, for example by proposing rules
        // for the document's styles.
        templateRead = PrepareHtmlConversion(state_, *reporter_);
    } catch (...) {
        reportUnexpected(std::current_exception(), before);
        return;
    }
    // Without its template the page would lack its head: the message has said why, and
    // nothing is written or changed.
    if (!templateRead) {
        // A failed template undoes everything PrepareHtmlConversion changed.
        state_ = before;
        refreshFromState();
        setStatus("not converted: the HTML template " +
                  textOf(QuotedText((state_.programDirectory / kHtmlTemplateName).string())) +
                  " cannot be used; nothing was written");
        return;
    }
    if (!targetMayBeWritten()) {
        // A refused target also drops the rules prepared for this run.
        state_ = before;
        refreshFromState();
        return;
    }
    // Proposed rules: work already saved stays saved.
    if (saved) savedRules_ = savedForm(state_.rules);
    refreshFromState();
    // Documents have more styles than the sixteen rows: the others become classed paragraphs.
    convertInBackground(
        before,
        [this, htmlRule = HtmlFallbackRule()](RunReporter& reporter) {
            return ConvertActiveDocument(state_, reporter, htmlRule);
        },
        [this] { desktop_.openWithDefaultApplication(textOf(state_.txtTarget)); });
}

bool MainWindow::maybeSaveRules() {
    // Unchanged rules need no question.
    if (!rulesChanged()) return true;
    switch (
        desktop_.askYesNoCancel(this, "The rules have changed.\nSave changes?", kProgramTitle)) {
        case Answer::Yes:
            return saveRules();  // a cancelled save dialog cancels the command too
        case Answer::No:
            return true;
        case Answer::Cancel:
            break;
    }
    return false;
}

void MainWindow::newRules() {
    if (!maybeSaveRules()) return;
    state_.rules = RuleSet{};
    ClearTemplate(state_.templateFrame);
    // With an analysed document the new rules get one row for each of its styles.
    if (state_.document) MatchRulesToStyles(state_.rules, state_.UsedStyles, ProposedTag);
    // The new rule set counts as saved, so leaving it at once asks nothing.
    savedRules_ = savedForm(state_.rules);
    refreshFromState();
    setStatus("new rule set: default options, one row for each style of the document");
}

void MainWindow::loadRules() {
    if (!maybeSaveRules()) return;
    const auto path =
        askForFile("rules", {"Load Ruleset ", "Ruleset File (*.rul *.toml)",
                             textOf(state_.rules.txtRuleset), QDir::currentPath(), false});
    if (!path || path->isEmpty()) return;
    loadRulesFrom(*path);
}

void MainWindow::loadRulesFrom(const QString& path) {
    const MainState before = state_;
    try {
        // The form of the loaded file is remembered, and saveRulesAs then offers it first.
        ruleForm_ = LoadRulesAndTemplate(state_, textOf(path), *reporter_);
    } catch (...) {
        reportUnexpected(std::current_exception(), before, "unexspected error nr:");
        return;
    }
    savedRules_ = savedForm(state_.rules);
    addRecent("rulesets", path);
    refreshFromState();
    if (state_.document) {
        int covered = 0;
        for (const std::string& style : state_.UsedStyles)
            covered += state_.rules.FindRuleRow(style) != 0 ? 1 : 0;
        setStatus(QString("ruleset loaded: %1 of %2 styles of the document have a rule")
                      .arg(covered)
                      .arg(state_.UsedStyles.size()));
    }
}

bool MainWindow::saveRules() {
    // A rule set never saved has no file name yet, so Save asks for one.
    if (state_.rules.txtRuleset.empty()) return saveRulesAs();
    return saveRulesTo(textOf(state_.rules.txtRuleset));
}

bool MainWindow::saveRulesAs() {
    // Both forms; the one of the file loaded or saved last comes first and is taken for a
    // name that ends in neither extension.
    const QString rul = "Ruleset File (*.rul)", toml = "Readable Ruleset File (*.toml)";
    const bool readable = ruleForm_ == RuleFileForm::Toml;
    // The form used last heads the filter list, so the save dialog proposes it first.
    FileRequest request{"Save Ruleset ", readable ? toml + ";;" + rul : rul + ";;" + toml,
                        textOf(state_.rules.txtRuleset), QDir::currentPath(), true};
    // A name typed without a suffix gets the same form's suffix.
    request.defaultSuffix = readable ? "toml" : "rul";
    const auto path = askForFile("rules", request);
    if (!path || path->isEmpty()) return false;
    return saveRulesTo(*path);
}

bool MainWindow::saveRulesTo(const QString& path) {
    const MainState before = state_;
    try {
        // The name's extension decides the form; a name whose extension gives no form keeps the
        // form used last.
        const RuleFileForm form = RuleFileFormOfName(textOf(path)).value_or(ruleForm_);
        SaveRuleFile(textOf(path), state_.rules, form);
        // ruleForm_ changes only once the file was written.
        ruleForm_ = form;
    } catch (...) {
        reportUnexpected(std::current_exception(), before);
        return false;
    }
    savedRules_ = savedForm(state_.rules);
    addRecent("rulesets", path);
    // The field shows the file just saved, which can differ from the one loaded.
    txtRuleset_->setText(path);
    desktop_.message(this, "Ruleset " + path + " saved", kProgramTitle);
    return true;
}

void MainWindow::importTags() {
    const auto path =
        askForFile("dtd", {"Select DTD ", "DTD File (*.dtd)", textOf(state_.rules.txtRuleset),
                           QDir::currentPath(), false});
    if (!path || path->isEmpty()) return;
    const MainState before = state_;
    std::vector<std::string> names;
    try {
        const std::string file = textOf(*path);
        std::string content;
        try {
            content = ReadWholeFile(file);
        } catch (const FileReadError& e) {
            // A read failure becomes a DtdImportError, so the message carries kFailureDtd as for a
            // DTD that cannot be parsed.
            throw DtdImportError(file, 0, e.reason());
        }
        names = ReadDtdTagList(content, file);
    } catch (...) {
        reportUnexpected(std::current_exception(), before);
        return;
    }
    // refreshing_ keeps the item insertions and the restored text from writing into the rules.
    refreshing_ = true;
    for (QComboBox* combo : tagLists_) {
        const QString text = combo->currentText();
        // Each name goes in sorted; importing the same DTD twice lists each name twice.
        for (const std::string& name : names) insertSorted(combo, textOf(name));
        // The import offers names; it never changes what a field holds.
        combo->setEditText(text);
    }
    refreshing_ = false;
    desktop_.message(this, textOf(TagsLoadedMessage(names.size())), kProgramTitle);
}

void MainWindow::selectTemplate() {
    const auto path =
        askForFile("template", {"Select XML Template ", "Template File (*.txt)",
                                textOf(state_.rules.txtTemplate), QDir::currentPath(), false});
    // A cancel keeps the template in force; "Remove Template" drops it.
    if (!path || path->isEmpty()) return;
    const MainState before = state_;
    try {
        // The field holds the bare name, read from the chosen folder, which becomes current.
        const QFileInfo chosen(*path);
        // The chosen folder becomes the process's current folder, from where the bare name is then
        // read.
        QDir::setCurrent(chosen.absolutePath());
        state_.rules.txtTemplate = textOf(chosen.fileName());
        // A template that cannot be read leads to the rollback below, so the template in force
        // stays.
        ReadTemplate(state_.rules, state_.templateFrame, *reporter_);
    } catch (...) {
        reportUnexpected(std::current_exception(), before);
        return;
    }
    txtTemplate_->setText(textOf(state_.rules.txtTemplate));
}

void MainWindow::removeTemplate() {
    state_.rules.txtTemplate.clear();
    // Both the name and the template read in are dropped, so runInputs no longer counts a
    // template.
    ClearTemplate(state_.templateFrame);
    txtTemplate_->clear();
}

void MainWindow::openAttributeEditor(int row) {
    // The main input stays off until the attribute window emits closed.
    setInputEnabled(false);
    attributes_->openRow(row);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A summary field opens the editor on a click, and on Enter or the space bar for those
    // who move through the grid with the keyboard.
    bool open = event->type() == QEvent::MouseButtonRelease;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        open = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    const QVariant row = watched->property("row");
    // Only while the central widget is on, so not during a run and not while the attribute editor
    // is open.
    if (open && row.isValid() && centralWidget()->isEnabled()) {
        openAttributeEditor(row.toInt());
        // Returning true consumes the event, so it does not reach the read-only field as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing is refused during a run and when the user cancels the save question.
    if (isBusy() || !maybeSaveRules()) {
        event->ignore();
        return;
    }
    QSettings settings(kSettingsOrganisation, kSettingsApplication);
    // Geometry and dock state are stored for restoreSavedGeometry at the next start.
    settings.setValue("window/geometry", saveGeometry());
    settings.setValue("window/state", saveState());
    // The helper windows are hidden with the main window so that none is left open after it
    // closes.
    attributes_->hide();
    if (about_) about_->close();
    special_->hide();
    documentView_->hide();
    event->accept();
}

}  // namespace tagloom::gui

namespace tagloom::gui {

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only a drag that carries a usable file is accepted, and only while the window takes input.
    if (!isBusy() && centralWidget()->isEnabled() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty() || isBusy() || !centralWidget()->isEnabled()) return;
    event->acceptProposedAction();
    // A .rul file replaces the rules after the save question; a .doc or .docx file is analysed.
    if (QFileInfo(path).suffix().compare("rul", Qt::CaseInsensitive) == 0) {
        if (maybeSaveRules()) loadRulesFrom(path);
    } else {
        analyseSource(path);
    }
}

void MainWindow::arrangeTabOrder() {
    // Band by band as the eye reads them; the rule grid row by row, left half first.
    std::vector<QWidget*> chain;
    for (const char* name :
         {"txtSource", "cmdSelectSource", "cmdConvert", "cmdToHTML", "txtTarget", "cmdSelectTarget",
          "cmdViewNotepad", "cmdView", "txtRuleset", "cmdLoadRule", "cmdSaveRule", "cmdImportTag",
          "txtTemplate", "cmdSelectTemp", "txtRootElement"})
        chain.push_back(findChild<QWidget*>(name));
    for (std::size_t i = 0; i < cmbPStyle_.size(); ++i) {
        chain.insert(chain.end(),
                     {cmbPStyle_[i], cmbTagStart_[i], cmbTagLevel_[i], txtAtribute_[i]});
    }
    for (const char* name :
         {"chkSpecial", "cmbSpecialItalics", "cmbSpezialUnderline", "cmbSpecialBold",
          "cmbSpecialSmallCaps", "cmbSpezialLineBreak", "chkUml", "chkMergeTags", "chkFussnote",
          "cmbFussnoteTag", "chkFussnoteNr", "cmbFussnoteNr", "chkHyperlinks", "cmbHyperlinks",
          "txtHyperlinkAttribute", "txtHyperlinkReplace"})
        chain.push_back(findChild<QWidget*>(name));
    // Each widget in the chain is set to follow the one before it, from the first to the last.
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QSize MainWindow::fittingSize(const QRect& available) const {
    // The content's own size, the menu bar and the frame the window manager adds.
    const QWidget* content = scroll_->widget();
    QSize wanted = content->sizeHint();
    wanted.rheight() += menuBar()->sizeHint().height();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize frame = frameGeometry().size() - geometry().size();
    // Before the window manager has framed the window: room for a title bar and borders.
    if (frame.isEmpty()) frame = QSize(8, 40);
    const QSize room = available.size() - frame;
    // Where the height does not fit, a vertical scroll bar needs room beside the content.
    if (wanted.height() > room.height()) wanted.rwidth() += scrollBar;
    if (wanted.width() > room.width()) wanted.rheight() += scrollBar;
    // boundedTo keeps the window inside the available area in each direction.
    return wanted.boundedTo(room);
}

bool MainWindow::restoreSavedGeometry() {
    const QByteArray geometry = QSettings(kSettingsOrganisation, kSettingsApplication)
                                    .value("window/geometry")
                                    .toByteArray();
    // With no stored geometry, or one Qt refuses, the caller sizes the window itself.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) return false;
    // The preview's dock where the user left it.
    restoreState(
        QSettings(kSettingsOrganisation, kSettingsApplication).value("window/state").toByteArray());
    return true;
}

}  // namespace tagloom::gui
