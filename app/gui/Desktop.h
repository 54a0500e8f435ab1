// What the windows ask of the desktop: file dialogs, message boxes, viewers, links. Behind one
// interface so that tests answer the dialogs and never start a real program.
#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class QWidget;

namespace tagloom::gui {

// The project's web page: the help link, the menu item and the About box open it.
inline constexpr const char* kProjectAddress = "https://github.com/tagloom/tagloom";

struct FileRequest {
    QString title;
    QString filter;     // Qt's form: "Word File (*.doc *.docx)"
    QString fileName;   // proposed name
    QString directory;  // starting folder
    bool save = false;  // a save dialog: asks nothing before replacing, adds no extension
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // The chosen path; std::nullopt when the user cancelled. May be empty.
    virtual std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) = 0;
    // A message box with an OK button; returns once the user has answered.
    virtual void message(QWidget* parent, const QString& text, const QString& title) = 0;
    // A question with Yes and No; true for yes.
    virtual bool ask(QWidget* parent, const QString& question, const QString& title) = 0;

    // The viewers: failures are not reported, a missing file simply shows nothing.
    virtual void openWithDefaultApplication(const QString& path) = 0;  // "View XML/HTML result"
    virtual void openInTextEditor(const QString& path) = 0;            // "View Source in Notepad"
    virtual void openAddress(const QUrl& address) = 0;                 // help pages, web page
};

// Qt's dialogs and message boxes, QDesktopServices, and the user's editor ($VISUAL, then
// $EDITOR, then the desktop's default application) started with the path as one argument.
std::unique_ptr<Desktop> MakeQtDesktop();

}  // namespace tagloom::gui
