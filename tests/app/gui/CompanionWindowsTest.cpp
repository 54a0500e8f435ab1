// The attribute editor, the About box, the reporter across threads and a long run.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/gui/AttributeWindow.h"
#include "app/gui/GuiReporter.h"
#include "source/StoredDocument.h"
#include "support/ForwardingDocument.h"
#include "support/GuiTestSupport.h"

namespace tagloom::gui {
namespace {

// A fixture for the attribute editor that opens from the grid's summary fields; field() finds
// editor widgets by name, with numbered slots such as "txtValue_2".
class AttributeEditorWindowTest : public testing::WindowTest {
protected:
    AttributeWindow* editor() { return window.attributeWindow(); }
    template <class T = QWidget>
    T* field(const char* name, int slot = 0) {
        // Slot 0 means the widget name carries no number, e.g. "txtChild".
        const QString full = slot ? QString("%1_%2").arg(name).arg(slot) : QString(name);
        T* widget = editor()->findChild<T*>(full);
        // EXPECT rather than ASSERT: a missing widget is reported and nullptr is returned to the
        // caller.
        EXPECT_NE(widget, nullptr) << full.toStdString();
        return widget;
    }
    void clickSummary(int row) {
        // A mouse click on the row's summary line edit opens the editor for that row.
        QTest::mouseClick(get(QString("txtAtribute_%1").arg(row)), Qt::LeftButton);
    }
};

TEST_F(AttributeEditorWindowTest, ClickOnASummaryOpensTheEditorAndOkStoresTheRow) {
    clickSummary(5);
    ASSERT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->windowTitle(), "Set Attributes");
    EXPECT_EQ(editor()->currentRow(), 5);
    // The main window stays disabled while the editor is open.
    EXPECT_FALSE(window.centralWidget()->isEnabled());

    field<QLineEdit>("txtAtribut", 1)->setText("class");
    field<QLineEdit>("txtValue", 1)->setText("intro");
    field<QLineEdit>("txtAtribut", 2)->setText("title");
    field<QLineEdit>("txtValue", 2)->setText("typed first");
    // Checking "dynamic" hides the value field and empties it, so the text typed before is lost.
    field<QCheckBox>("chkValueDynamisch", 2)->click();
    EXPECT_FALSE(field("txtValue", 2)->isVisible());
    EXPECT_EQ(field<QLineEdit>("txtValue", 2)->text(), "");
    // Two clicks bring slot 3 back to a fixed value: visible again and stored with dynamic 0.
    field<QCheckBox>("chkValueDynamisch", 3)->click();
    field<QCheckBox>("chkValueDynamisch", 3)->click();
    EXPECT_TRUE(field("txtValue", 3)->isVisible());
    field<QLineEdit>("txtChild")->setText("span");
    field<QPushButton>("cmdOk")->click();

    EXPECT_FALSE(editor()->isVisible());
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    const StyleRule& row = state.rules.row(5);
    EXPECT_EQ(row.slot(1).name, "class");
    EXPECT_EQ(row.slot(1).value, "intro");
    // -1 marks a value taken from the paragraph text.
    EXPECT_EQ(row.slot(2).dynamic, -1);
    EXPECT_EQ(row.slot(2).value, "");
    EXPECT_EQ(row.slot(3).dynamic, 0);
    EXPECT_EQ(row.childElement, "span");
    // The stored summary shows a dynamic value as empty quotes and puts two blanks before "In
    // Child".
    EXPECT_EQ(row.summaryText, "class='intro' title=''  In Child: span");
    // The grid tells a dynamic value from an empty one.
    EXPECT_EQ(get<QLineEdit>("txtAtribute_5")->text(),
              "class='intro' title=[paragraph text]  In Child: span");
}

TEST_F(AttributeEditorWindowTest, CancelStoresNothingAndTheNextOpeningShowsTheStoredRow) {
    state.rules.row(3).slot(4) = {"lang", "de", 0};
    state.rules.row(3).ignoreText = 1;
    // A dynamic slot in row 7 makes its checkbox checked when that row opens.
    state.rules.row(7).slot(1) = {"id", "", -1};
    clickSummary(7);
    EXPECT_TRUE(field<QCheckBox>("chkValueDynamisch", 1)->isChecked());
    field<QPushButton>("cmdCancel")->click();

    clickSummary(3);
    EXPECT_EQ(field<QLineEdit>("txtAtribut", 4)->text(), "lang");
    EXPECT_EQ(field<QLineEdit>("txtValue", 4)->text(), "de");
    // Opening row 3 reloads every field from that row, so slot 1 is no longer dynamic as it was in
    // row 7.
    EXPECT_FALSE(field<QCheckBox>("chkValueDynamisch", 1)->isChecked());
    EXPECT_TRUE(field("txtValue", 1)->isVisible());
    EXPECT_TRUE(field<QCheckBox>("chkNoText")->isChecked());
    field<QLineEdit>("txtAtribut", 4)->setText("changed");
    field<QCheckBox>("chkNoText")->click();
    field<QPushButton>("cmdCancel")->click();
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_EQ(state.rules.row(3).slot(4).name, "lang");
    EXPECT_EQ(state.rules.row(3).ignoreText, 1);
    // The state was set directly and only OK rebuilds the summary, so row 3's field is still
    // empty.
    EXPECT_EQ(get<QLineEdit>("txtAtribute_3")->text(), "");

    clickSummary(3);
    EXPECT_EQ(field<QLineEdit>("txtAtribut", 4)->text(), "lang");
    field<QPushButton>("cmdOk")->click();
    // ignoreText 1 appends "ignore text " after two blanks.
    EXPECT_EQ(get<QLineEdit>("txtAtribute_3")->text(), "lang='de'  ignore text ");
}

using AboutBoxTest = testing::WindowTest;

TEST_F(AboutBoxTest, ClosesOnTypedKeysAndClicksButNotOnArrowsOrTheLink) {
    action("mnuInfo")->trigger();
    auto* about = window.findChild<QWidget*>("frmSplash");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->findChild<QLabel*>("lblVersion")->text().startsWith("v "));
    EXPECT_EQ(about->findChild<QLabel*>("lblProductName")->text(), "tagloom");

    // Arrow and function keys leave the box open.
    QTest::keyClick(about, Qt::Key_Left);
    QTest::keyClick(about, Qt::Key_F5);
    EXPECT_TRUE(about->isVisible());
    // Neither label click closes the box, and between them the project address opens exactly once.
    QTest::mouseClick(about->findChild<QLabel*>("Label2"), Qt::LeftButton);
    QTest::mouseClick(about->findChild<QLabel*>("Label3"), Qt::LeftButton);
    EXPECT_TRUE(about->isVisible());
    ASSERT_EQ(desktop.addresses.size(), 1u);
    EXPECT_EQ(desktop.addresses[0], QUrl(kProjectAddress));

    // The box is reopened before each key, because Escape, Return and a letter each close it.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Q}) {
        action("mnuInfo")->trigger();
        ASSERT_TRUE(about->isVisible());
        QTest::keyClick(about, key);
        EXPECT_FALSE(about->isVisible()) << key;
    }
    action("mnuInfo")->trigger();
    QTest::mouseClick(about->findChild<QLabel*>("lblProductName"), Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
}

TEST(GuiReporter, AWorkerWaitsForTheAnswerAndItsUpdatesArriveOnTheWindowThread) {
    testing::FakeDesktop desktop;
    desktop.answerYes = true;
    QWidget window;
    GuiReporter reporter(desktop, &window);
    QStringList statuses;
    QList<int> values;
    // The window object is the connection's context, so the queued slot runs on the main thread
    // even though the signal comes from the worker.
    QObject::connect(&reporter, &GuiReporter::statusChanged, &window, [&](const QString& text) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        statuses << text;
    });
    QObject::connect(&reporter, &GuiReporter::progressValueChanged, &window,
                     [&](int value) { values << value; });

    bool answer = false;
    std::size_t messagesSeenByWorker = 0;
    // The worker sends 1000 status and progress updates, then blocks in ask until the main thread
    // answers through the desktop, which is set to say yes.
    std::thread worker([&] {
        for (int i = 1; i <= 1000; ++i) {
            reporter.status("paragraph " + std::to_string(i));
            reporter.progressValue(i);
        }
        answer = reporter.ask("Continue?");
        // Counted after ask returns: one message means the question was shown before the answer
        // came back.
        messagesSeenByWorker = desktop.messages.size();  // the answer came after the question
        reporter.status("done");
    });
    // Keeps the event loop running for up to 10000 ms until "done" arrives; join only comes after,
    // so the worker can finish.
    EXPECT_TRUE(testing::WaitUntil([&] { return statuses.endsWith("done"); }, 10000));
    worker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(messagesSeenByWorker, 1u);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].onMainThread);
    // Coalesced, in order, and the last state always arrives.
    EXPECT_LE(statuses.size(), 1001);
    EXPECT_TRUE(statuses.contains("paragraph 1000"));
    EXPECT_EQ(values.last(), 1000);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

using LongRunTest = testing::WindowTest;

// A long document whose reading halts at two paragraphs until the test lets it go on, so the
// test looks at the window while a run is surely under way, however fast the conversion is.
class HaltingDocument : public tagloom::testing::ForwardingDocument {
public:
    using ForwardingDocument::ForwardingDocument;
    // Two paragraph numbers inside the 60000-paragraph document at which reading pauses.
    static constexpr std::int64_t kFirstHalt = 20000;
    static constexpr std::int64_t kSecondHalt = 40000;
    // 0 holds reading at the first pause, 1 lets it pass the first, 2 lets it pass both; the main
    // thread sets it and the worker reads it.
    std::atomic<int> released{0};

    // Runs on the conversion thread and blocks it there until the matching release is given.
    std::string paragraphText(std::int64_t p) const override {
        if (p == kFirstHalt) waitFor(1);
        if (p == kSecondHalt) waitFor(2);
        return ForwardingDocument::paragraphText(p);
    }

private:
    // Gives up after ten seconds, so a window that never lets go fails the test, not hangs it.
    void waitFor(int release) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Checks every millisecond until the release arrives or the deadline passes.
        while (released.load() < release && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(LongRunTest, TheWindowStaysResponsiveAndShowsProgress) {
    auto stored = std::make_shared<StoredDocument>();
    constexpr int kParagraphs = 60000;
    // Every tenth paragraph is a heading, so both rule rows are used.
    for (int i = 0; i < kParagraphs; ++i)
        stored->appendParagraph({"Paragraph number " + std::to_string(i) + " of a long text.",
                                 i % 10 == 0 ? "Heading 1" : "Standard"});
    auto document = std::make_shared<HaltingDocument>(stored);
    state.document = document;
    state.ParagraphCount = kParagraphs;
    state.UsedStyles = {"Standard", "Heading 1"};
    // Resets row 1 to an empty rule before filling the two rows that convert uses.
    state.rules.row(1) = StyleRule{};
    state.rules.row(1).styleName = "Standard";
    state.rules.row(1).tagText = "p";
    state.rules.row(2).styleName = "Heading 1";
    state.rules.row(2).tagText = "h1";
    QTemporaryDir dir;
    state.txtTarget = dir.filePath("long.xml").toStdString();
    // Tells the window that the state now holds an analysed document, which makes convert
    // available without a dialog.
    window.noteAnalysed();

    auto* bar = get<QProgressBar>("barStatus");
    int ticks = 0, ticksWhileDisabled = 0;
    bool progressSeen = false;
    QTimer timer;
    // Fires every 5 ms on the main thread; each tick while busy shows that the event loop kept
    // running during the conversion.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!window.isBusy()) return;
        ++ticks;
        if (!window.centralWidget()->isEnabled()) ++ticksWhileDisabled;
        if (bar->value() > 0 && bar->value() < kParagraphs) progressSeen = true;
        // Halted at the first paragraph long enough for the progress to be due once it goes
        // on; halted at the second until the window has shown that progress.
        if (document->released == 0 && ticks >= 40) document->released = 1;
        if (document->released == 1 && progressSeen) document->released = 2;
    });
    timer.start(5);
    get<QPushButton>("cmdConvert")->click();
    ASSERT_TRUE(waitIdle());
    timer.stop();

    EXPECT_TRUE(desktop.messages.empty()) << desktop.messageTexts().join("|").toStdString();
    EXPECT_EQ(document->released, 2);
    EXPECT_GE(ticks, 40);
    // Every busy tick found the central widget disabled.
    EXPECT_EQ(ticksWhileDisabled, ticks);
    EXPECT_TRUE(progressSeen);
    // At the end the progress bar stands at its maximum.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_TRUE(QFile::exists(dir.filePath("long.xml")));
}

}  // namespace
}  // namespace tagloom::gui
