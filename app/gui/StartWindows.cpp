// The windows' entry point: the application object, the desktop services and the main window.
#include <QApplication>
#include <QDockWidget>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/ExitCodes.h"
#include "app/Windows.h"
#include "app/gui/Desktop.h"
#include "app/gui/MainWindow.h"

namespace tagloom {

namespace {

// What Qt said while looking for its platform: its first warning names the cause.
QString platformWarning;

// Qt ends the process with abort() when no platform plugin can start (a display that does
// not answer, a Wayland session without the Wayland plugin). That is no crash but a missing
// display: one line, and the status that says so.
void platformMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        if (platformWarning.isEmpty()) platformWarning = text;
        return;
    }
    QString cause = platformWarning.isEmpty() ? text : platformWarning;
    cause = cause.simplified();
    std::fprintf(stderr, "tagloom: no display is available (%s), so the windows cannot open\n",
                 cause.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(kExitNoWindows);
}

}  // namespace

int StartWindows(MainState& state, int argc, char** argv) {
    const QtMessageHandler previous = qInstallMessageHandler(platformMessages);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    platformWarning.clear();
    QApplication::setApplicationName("tagloom");
    std::unique_ptr<gui::Desktop> desktop = gui::MakeQtDesktop();
    gui::MainWindow window(state, *desktop);
    // The command line may have analysed a source before the window opens.
    if (state.document) window.noteAnalysed();
    // TAGLOOM_SCREENSHOT=file.png: the window's picture for the documentation, then the end.
    const QString screenshot = qEnvironmentVariable("TAGLOOM_SCREENSHOT");
    // The last session's place and size; else everything visible as far as the screen allows,
    // centred. The screenshot always shows the fitted window.
    if (!screenshot.isEmpty() || !window.restoreSavedGeometry()) {
        if (const QScreen* screen = window.screen()) {
            const QRect available = screen->availableGeometry();
            QSize size = window.fittingSize(available);
            // A wide screen has room for the preview beside the rules.
            const int spare = available.width() - size.width() - 40;
            if (spare >= 420) {
                window.previewDock()->show();
                size.rwidth() += std::min(spare, 640);
            }
            window.resize(size);
            QRect frame = window.frameGeometry();
            frame.moveCenter(available.center());
            window.move(frame.topLeft());
        }
    }
    window.show();
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1500, &window, [&window, screenshot] {
            window.grab().save(screenshot);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}

}  // namespace tagloom
