// The window's RunReporter: a conversion or an analysis on a worker thread reports here, and
// the status line and the progress bar follow on the window's thread.
#pragma once

#include <QObject>
#include <QString>
#include <mutex>

#include "app/gui/Desktop.h"
#include "base/RunReporter.h"

class QWidget;

namespace tagloom::gui {

class GuiReporter : public QObject, public RunReporter {
    Q_OBJECT

public:
    GuiReporter(Desktop& desktop, QWidget* window);

    // Safe from any thread. Status and progress are coalesced: a run that reports every
    // paragraph posts at most one update at a time, so the event loop is never flooded.
    void status(const std::string& text) override;
    void progressMaximum(std::int64_t maximum) override;
    void progressValue(std::int64_t value) override;
    // On the window's thread: shows at once what a worker has reported and not yet shown.
    void deliverPending();
    // From a worker these block it until the user has answered on the window's thread; the
    // messages of a run carry the warning icon.
    void message(const std::string& text, const std::string& title = kProgramTitle) override;
    bool ask(const std::string& question, const std::string& title = kProgramTitle) override;

signals:
    void statusChanged(const QString& text);
    void progressMaximumChanged(int maximum);
    void progressValueChanged(int value);

private:
    void post();
    void flush();  // on the window's thread: emits what is pending
    bool onWindowThread() const;

    Desktop& desktop_;
    QWidget* window_;

    std::mutex mutex_;
    bool posted_ = false;
    bool statusPending_ = false;
    QString status_;
    bool maximumPending_ = false;
    int maximum_ = 0;
    bool valuePending_ = false;
    int value_ = 0;
};

}  // namespace tagloom::gui
