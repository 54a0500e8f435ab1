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
        MessageKind kind = MessageKind::Information;
        bool question = false;
    };

    // The next file dialog's answer; std::nullopt is a cancel.
    std::deque<std::optional<QString>> fileAnswers;
    std::vector<FileRequest> fileRequests;
    std::vector<Message> messages;
    bool answerYes = true;
    // The answers to "Save changes?" and the like, in order; No when none is left.
    std::deque<Answer> choices;
    QStringList questions;
    bool viewersStart = true;  // what the viewers report
    QStringList opened, edited;
    std::vector<QUrl> addresses;

    std::optional<QString> chooseFile(QWidget*, const FileRequest& request) override {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) return std::nullopt;
        auto answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    using Desktop::message;
    void message(QWidget*, const QString& text, const QString& title, MessageKind kind) override {
        messages.push_back({text, title, onMainThread(), kind, false});
    }
    bool ask(QWidget*, const QString& question, const QString& title) override {
        messages.push_back({question, title, onMainThread(), MessageKind::Information, true});
        return answerYes;
    }
    // Kept apart from the messages: a "Save changes?" is no report of what happened.
    Answer askYesNoCancel(QWidget*, const QString& question, const QString&) override {
        questions << question;
        if (choices.empty()) return Answer::No;
        const Answer answer = choices.front();
        choices.pop_front();
        return answer;
    }
    bool openWithDefaultApplication(const QString& path) override {
        opened << path;
        return viewersStart;
    }
    bool openInTextEditor(const QString& path) override {
        edited << path;
        return viewersStart;
    }
    void openAddress(const QUrl& address) override { addresses.push_back(address); }

    static bool onMainThread() { return QThread::currentThread() == qApp->thread(); }

    QStringList messageTexts() const {
        QStringList texts;
        for (const Message& m : messages) texts << m.text;
        return texts;
    }
};

}  // namespace tagloom::gui::testing
