/*
 * Implements Desktop with Qt file dialogs, message boxes and started processes, and builds the
 * command lines that open a file in a text editor. openInTextEditor tries three things in turn.
 * First comes the editor named by VISUAL or EDITOR, wrapped in a terminal emulator when it only
 * runs in one. Next comes the desktop's default plain-text application, found through xdg-mime and
 * its desktop entry, and last the system's default handler for the file. The command builders take
 * their inputs as arguments; TerminalCommand asks a passed-in predicate which programs exist.
 */
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include "app/gui/Desktop.h"

namespace tagloom::gui {
namespace {

// The desktop's application for plain text, as xdg-mime names it, started on path.
QStringList defaultTextEditorCommand(const QString& path) {
    // Each failure along the way gives an empty list, which startDetached refuses, so the caller
    // moves on to its next fallback. Failures here are xdg-mime missing, taking over three seconds
    // or failing, naming nothing, or naming an entry that cannot be found or read.
    QProcess query;
    query.start("xdg-mime", {"query", "default", "text/plain"});
    if (!query.waitForFinished(3000) || query.exitCode() != 0) return {};
    const QString entryName = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    if (entryName.isEmpty()) return {};
    // QStandardPaths::locate gives an empty path when no applications folder holds the entry, and
    // opening that path fails.
    QFile entry(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entryName));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inMainGroup = false;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        // Only the Exec line of the [Desktop Entry] group counts; other groups, such as actions,
        // carry Exec lines of their own.
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.startsWith("Exec=")) {
            return DesktopEntryCommand(line.mid(5), path);
        }
    }
    return {};
}

// The list is taken by value, so removing the program name leaves the caller's list untouched; an
// empty list counts as a failed start.
bool startDetached(QStringList command) {
    if (command.isEmpty()) return false;
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command);
}

bool onPath(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

class QtDesktop : public Desktop {
public:
    using Desktop::message;

    std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) override {
        QFileDialog dialog(parent, request.title, request.directory, request.filter);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Save mode accepts a new file name, open mode only an existing file.
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        // Cancelling gives nullopt; an accepted dialog with no selection gives an empty string.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    void message(QWidget* parent, const QString& text, const QString& title,
                 MessageKind kind) override {
        const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                       : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                      : QMessageBox::Information;
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        // Plain text keeps angle brackets in a message or a path from being read as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool ask(QWidget* parent, const QString& question, const QString& title) override {
        QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    }

    Answer askYesNoCancel(QWidget* parent, const QString& question, const QString& title) override {
        QMessageBox box(QMessageBox::Question, title, question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
        box.setTextFormat(Qt::PlainText);
        // Enter answers Yes; Escape, closing the box or any other result falls to Cancel.
        box.setDefaultButton(QMessageBox::Yes);
        switch (box.exec()) {
            case QMessageBox::Yes:
                return Answer::Yes;
            case QMessageBox::No:
                return Answer::No;
            default:
                return Answer::Cancel;
        }
    }

    bool openWithDefaultApplication(const QString& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    bool openInTextEditor(const QString& path) override {
        const QStringList editor =
            EditorCommand(qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"), path);
        if (!editor.isEmpty()) {
            // A terminal editor started without a terminal would run unseen.
            const QStringList command =
                IsTerminalEditor(editor)
                    ? TerminalCommand(editor, qEnvironmentVariable("TERMINAL"), onPath)
                    : editor;
            // A failed start falls through to the desktop's default text application and then to
            // the default handler for the file. This includes an empty terminal command when no
            // emulator was found.
            if (startDetached(command)) return true;
        }
        if (startDetached(defaultTextEditorCommand(path))) return true;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    void openAddress(const QUrl& address) override { QDesktopServices::openUrl(address); }
};

}  // namespace

// The caller owns the returned object.
std::unique_ptr<Desktop> MakeQtDesktop() {
    return std::make_unique<QtDesktop>();
}

QStringList EditorCommand(const QString& visual, const QString& editor, const QString& path) {
    // The variables may carry options ("code -w").
    for (const QString& variable : {visual, editor}) {
        // The first variable that splits into words wins, so VISUAL overrides EDITOR and an empty
        // or blank one is skipped. Example: VISUAL empty, EDITOR "code -w" and path "/tmp/a.xml"
        // give code, -w, /tmp/a.xml.
        QStringList command = QProcess::splitCommand(variable);
        if (command.isEmpty()) continue;
        command << path;
        return command;
    }
    return {};
}

bool IsTerminalEditor(const QStringList& editorCommand) {
    if (editorCommand.isEmpty()) return false;
    // Only the file name is compared, so "/usr/bin/vim" matches "vim".
    const QString program = QFileInfo(editorCommand.first()).fileName();
    static const QStringList kTerminalOnly = {
        "vi",   "vim",  "nvim",  "view",   "vim.tiny", "vim.basic", "nano",  "pico", "micro",
        "joe",  "jed",  "ne",    "mcedit", "kak",      "hx",        "helix", "ed",   "mg",
        "zile", "jove", "elvis", "nvi",    "vis",      "dte",       "tilde"};
    if (kTerminalOnly.contains(program)) return true;
    // Emacs has windows of its own unless told to stay in the terminal.
    if (program.startsWith("emacs") || program == "emacsclient") {
        // The options after the program decide: "emacs -nw" counts as a terminal editor, plain
        // "emacs" does not.
        for (const QString& option : editorCommand.mid(1)) {
            if (option == "-nw" || option == "-t" || option == "--no-window-system" ||
                option == "--tty")
                return true;
        }
    }
    return false;
}

QStringList TerminalCommand(const QStringList& editorCommand, const QString& terminal,
                            const std::function<bool(const QString&)>& available) {
    if (editorCommand.isEmpty()) return {};
    // How each emulator takes the command to run: its option, then the words.
    struct Emulator {
        const char* program;
        QStringList options;
    };
    const Emulator known[] = {
        {"x-terminal-emulator", {"-e"}},
        {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"-x"}},
        {"kitty", {}},
        {"alacritty", {"-e"}},
        {"foot", {}},
        {"xterm", {"-e"}},
    };
    // A one-word TERMINAL gets the option its emulator needs. Example: "kitty" takes the editor
    // words directly, "/usr/bin/konsole" gets "-e", and an unknown "wezterm" gets "-e" too.
    QStringList chosen = QProcess::splitCommand(terminal);
    if (chosen.size() == 1) {
        // A bare name: its own option when known, else the common "-e".
        const QString name = QFileInfo(chosen.first()).fileName();
        bool knownName = false;
        for (const Emulator& e : known) {
            if (name != e.program) continue;
            chosen << e.options;
            knownName = true;
        }
        if (!knownName) chosen << "-e";
    }
    // A $TERMINAL with options ("wezterm start --") is taken as it stands.
    if (!chosen.isEmpty()) return chosen + editorCommand;
    // With no TERMINAL, the first emulator in table order that available reports present is used,
    // so x-terminal-emulator comes before the others; when none is present the result is empty.
    for (const Emulator& e : known) {
        if (available(e.program)) return QStringList{e.program} + e.options + editorCommand;
    }
    return {};
}

QStringList DesktopEntryCommand(const QString& exec, const QString& path) {
    QStringList command;
    bool fileTaken = false;
    // QProcess::splitCommand handles the quoting first; then each word has its field codes
    // replaced.
    for (const QString& word : QProcess::splitCommand(exec)) {
        QString argument;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A lone % at the end of a word is kept as it is.
            if (word[i] != '%' || i + 1 == word.size()) {
                argument += word[i];
                continue;
            }
            const QChar code = word[++i];
            // %f and %F take the path, %u and %U its file URL, and %% gives a percent sign. Any
            // other code is dropped together with its letter, and a word left empty by that is
            // left out.
            if (code == 'f' || code == 'F') {
                argument += path;
                fileTaken = true;
            } else if (code == 'u' || code == 'U') {
                argument += QUrl::fromLocalFile(path).toString();
                fileTaken = true;
            } else if (code == '%') {
                argument += '%';
            }
        }
        if (!argument.isEmpty()) command << argument;
    }
    if (!command.isEmpty() && !fileTaken) command << path;
    return command;
}

}  // namespace tagloom::gui
