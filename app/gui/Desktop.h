// What the windows ask of the desktop: file dialogs, message boxes, viewers, links. Behind one
// interface so that tests answer the dialogs and never start a real program.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tagloom::gui {

// The project's web page: the help link, the menu item and the About box open it.
inline constexpr const char* kProjectAddress = "https://github.com/tagloom/tagloom";

struct FileRequest {
    QString title;
    QString filter;         // Qt's form: "Word File (*.doc *.docx)"
    QString fileName;       // proposed name
    QString directory;      // starting folder
    bool save = false;      // a save dialog: asks before replacing an existing file
    QString defaultSuffix;  // added by a save dialog to a name without one ("rul")
};

// The icon of a message box.
enum class MessageKind { Information, Warning, Error };

// The answer to a question with a cancel button.
enum class Answer { Yes, No, Cancel };

class Desktop {
public:
    virtual ~Desktop() = default;

    // The chosen path; std::nullopt when the user cancelled. May be empty.
    virtual std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) = 0;
    // A message box with an OK button and the kind's icon; returns once the user has answered.
    virtual void message(QWidget* parent, const QString& text, const QString& title,
                         MessageKind kind) = 0;
    void message(QWidget* parent, const QString& text, const QString& title) {
        message(parent, text, title, MessageKind::Information);
    }
    // A question with Yes and No; true for yes.
    virtual bool ask(QWidget* parent, const QString& question, const QString& title) = 0;
    // A question with Yes, No and Cancel ("Save changes?").
    virtual Answer askYesNoCancel(QWidget* parent, const QString& question,
                                  const QString& title) = 0;

    // The viewers; false when nothing could be started, so that the window can say so.
    virtual bool openWithDefaultApplication(const QString& path) = 0;  // "View XML/HTML result"
    virtual bool openInTextEditor(const QString& path) = 0;            // "View Source in Notepad"
    virtual void openAddress(const QUrl& address) = 0;                 // help pages, web page
};

// Qt's dialogs and message boxes, QDesktopServices, and the user's text editor started with
// the path as one argument: $VISUAL, then $EDITOR (a terminal editor inside a terminal
// emulator), then the desktop's default application for plain text, then the default
// application for the file.
std::unique_ptr<Desktop> MakeQtDesktop();

// Whether the editor command's program runs in a terminal only (vi, nano, emacs -nw, ...).
bool IsTerminalEditor(const QStringList& editorCommand);

// The command that runs a terminal editor inside a terminal emulator: $TERMINAL when set,
// else the first of x-terminal-emulator, gnome-terminal, konsole, xfce4-terminal, kitty,
// alacritty, foot, xterm that `available` finds, each with its own way of taking a command.
// Empty when none is found.
QStringList TerminalCommand(const QStringList& editorCommand, const QString& terminal,
                            const std::function<bool(const QString&)>& available);

// The editor's command for path: $VISUAL, else $EDITOR, split into words as a shell would
// split them (no shell runs), with path as one more argument. Empty when both are empty.
QStringList EditorCommand(const QString& visual, const QString& editor, const QString& path);

// The command of a desktop entry's Exec line for one file: %f and %F become the path, %u and
// %U its file URL, %% a percent sign, other field codes vanish; when no code takes the file,
// the path is added at the end. Each becomes one argument, whatever blanks it holds.
QStringList DesktopEntryCommand(const QString& exec, const QString& path);

}  // namespace tagloom::gui
