// A desktop that answers the dialogs from a script and records what the windows asked for.
#pragma once

#include <QString>
#include <QStringList>
#include <QThread>
#include <deque>
#include <optional>

#include "app/gui/Desktop.h"

namespace tagloom::gui::testing {

class FakeDesktop : public Desktop {
public:
    struct Message {
        QString text;
        QString title;
        bool onMainThread;
    };

    // The next file dialog's answer; std::nullopt is a cancel.
    std::deque<std::optional<QString>> fileAnswers;
    std::vector<FileRequest> fileRequests;
    std::vector<Message> messages;
    bool answerYes = true;
    QStringList opened, edited;
    std::vector<QUrl> addresses;

    std::optional<QString> chooseFile(QWidget*, const FileRequest& request) override {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) return std::nullopt;
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    void message(QWidget*, const QString& text, const QString& title) override {
        messages.push_back({text, title, QThread::currentThread() == qApp->thread()});
    }
    bool ask(QWidget*, const QString& question, const QString& title) override {
        messages.push_back({question, title, QThread::currentThread() == qApp->thread()});
        return answerYes;
    }
    void openWithDefaultApplication(const QString& path) override { opened << path; }
    void openInTextEditor(const QString& path) override { edited << path; }
    void openAddress(const QUrl& address) override { addresses.push_back(address); }

    QStringList messageTexts() const {
        QStringList texts;
        for (const Message& m : messages) texts << m.text;
        return texts;
    }
};

}  // namespace tagloom::gui::testing
