// Shared by the windows' tests: a main window over a fresh state, a fake desktop, waiting.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <functional>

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

}  // namespace tagloom::gui::testing
