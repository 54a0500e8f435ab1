// Shared by the windows' tests: a main window over a fresh state, a fake desktop, waiting, a
// temporary folder with the small styled document to analyse.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/gui/MainWindow.h"
#include "support/FakeDesktop.h"

namespace tagloom::gui::testing {

// Lets the event loop run until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds) QTest::qWait(5);
    return condition();
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void WriteAll(const QString& path, const std::string& content) {
    std::ofstream(path.toStdString(), std::ios::binary) << content;
}

inline MainState FreshState() {
    MainState state;
    state.programDirectory = TAGLOOM_SOURCE_DIR "/data";
    return state;
}

// Every window starts without remembered folders, files or geometry (main.cpp keeps the
// settings in a temporary folder).
struct ForgottenSettings {
    ForgottenSettings() { QSettings("tagloom", "tagloom").clear(); }
};

class WindowTest : public ::testing::Test {
protected:
    WindowTest() : state(FreshState()), window(state, desktop) { window.show(); }

    template <class T = QWidget>
    T* get(const QString& name) {
        T* widget = window.findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QAction* action(const QString& name) { return get<QAction>(name); }

    bool waitIdle() {
        return WaitUntil([this] { return !window.isBusy(); });
    }

    ForgottenSettings forgotten;
    MainState state;
    FakeDesktop desktop;
    MainWindow window;
};

// A window test with a folder of its own for sources, rules and targets.
class DocumentWindowTest : public WindowTest {
protected:
    // The small document with headings, a quote and a list.
    static constexpr const char* kFixture = TAGLOOM_FIXTURES "/gui/styles.docx";

    // Copies the fixture into the folder (an HTML target lands beside its source), once.
    QString copyFixture() {
        const QString source = dir.filePath("styles.docx");
        if (!QFile::exists(source)) {
            EXPECT_TRUE(QFile::copy(kFixture, source));
        }
        return source;
    }
    // Copies the fixture and analyses it through the source button.
    QString analyse() {
        const QString source = copyFixture();
        desktop.fileAnswers.push_back(source);
        get<QPushButton>("cmdSelectSource")->click();
        EXPECT_TRUE(waitIdle());
        return source;
    }

    QTemporaryDir dir;
};

}  // namespace tagloom::gui::testing
