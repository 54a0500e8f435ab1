// The windows' entry point: the application object, the desktop services and the main window.
#include <QApplication>
#include <QDockWidget>
#include <QScreen>
#include <QTimer>

#include "app/Windows.h"
#include "app/gui/Desktop.h"
#include "app/gui/MainWindow.h"

namespace tagloom {

int startWindows(MainState& state, int argc, char** argv) {
    QApplication application(argc, argv);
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
