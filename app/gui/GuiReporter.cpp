/*
 * Carries the reports of a run on any thread over to the window's thread. status, progressMaximum
 * and progressValue store the latest value under mutex_ with a pending flag, then call post, which
 * flushes at once on the window's thread and elsewhere queues one call to flush unless one is
 * already waiting. flush takes and clears the pending flags under the lock and emits a signal only
 * for what was reported since the last flush, so many reports between two flushes give one signal
 * each carrying the latest value. message and ask flush first and then show their dialog through
 * Desktop, blocking a worker until the user has answered.
 */
#include "app/gui/GuiReporter.h"

#include <QThread>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace tagloom::gui {
namespace {

int clampToInt(std::int64_t value) {
    // Negative values become 0 and values above the int range become the int maximum, since Qt's
    // progress bar takes int; 5000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

}  // namespace

GuiReporter::GuiReporter(Desktop& desktop, QWidget* window)
    : QObject(window), desktop_(desktop), window_(window) {}

bool GuiReporter::onWindowThread() const {
    // thread() is the thread the object lives on; as a child of the window it lives on the
    // window's thread.
    return QThread::currentThread() == thread();
}

void GuiReporter::status(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        status_ = QString::fromStdString(text);
        statusPending_ = true;
    }
    post();
}

void GuiReporter::progressMaximum(std::int64_t maximum) {
    {
        std::lock_guard lock(mutex_);
        maximum_ = clampToInt(maximum);
        maximumPending_ = true;
    }
    post();
}

void GuiReporter::progressValue(std::int64_t value) {
    {
        std::lock_guard lock(mutex_);
        value_ = clampToInt(value);
        valuePending_ = true;
    }
    post();
}

void GuiReporter::post() {
    if (onWindowThread()) {
        flush();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // A flush already queued will pick up this value too, so a second queued call is not
        // needed.
        if (posted_) return;
        posted_ = true;
    }
    QMetaObject::invokeMethod(this, &GuiReporter::flush, Qt::QueuedConnection);
}

void GuiReporter::deliverPending() {
    flush();
}

void GuiReporter::flush() {
    bool statusPending, maximumPending, valuePending;
    QString text;
    int maximum, value;
    {
        std::lock_guard lock(mutex_);
        // posted_ is cleared before the values are read, so a report arriving after this lock
        // queues a new flush instead of being lost.
        posted_ = false;
        statusPending = std::exchange(statusPending_, false);
        maximumPending = std::exchange(maximumPending_, false);
        valuePending = std::exchange(valuePending_, false);
        text = status_;
        maximum = maximum_;
        value = value_;
    }
    // Signals go out after the lock is released: a slot that reports again on this thread reaches
    // post and flush, which lock mutex_ once more.
    if (statusPending) emit statusChanged(text);
    if (maximumPending) emit progressMaximumChanged(maximum);
    if (valuePending) emit progressValueChanged(value);
}

void GuiReporter::message(const std::string& text, const std::string& title) {
    const QString qtext = QString::fromStdString(text), qtitle = QString::fromStdString(title);
    if (onWindowThread()) {
        flush();
        desktop_.message(window_, qtext, qtitle, MessageKind::Warning);
        return;
    }
    // Queued behind any pending update, so the status line shows where the run stopped.
    QMetaObject::invokeMethod(
        this,
        [&] {
            flush();
            desktop_.message(window_, qtext, qtitle, MessageKind::Warning);
        },
        Qt::BlockingQueuedConnection);
}

bool GuiReporter::ask(const std::string& question, const std::string& title) {
    const QString qquestion = QString::fromStdString(question),
                  qtitle = QString::fromStdString(title);
    if (onWindowThread()) {
        flush();
        return desktop_.ask(window_, qquestion, qtitle);
    }
    bool yes = false;
    QMetaObject::invokeMethod(
        this,
        [&] {
            flush();
            yes = desktop_.ask(window_, qquestion, qtitle);
        },
        Qt::BlockingQueuedConnection);
    return yes;
}

}  // namespace tagloom::gui
