#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include "app/gui/Desktop.h"

namespace tagloom::gui {
namespace {

// The desktop's application for plain text, as xdg-mime names it, started on path.
QStringList DefaultTextEditorCommand(const QString& path) {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "text/plain"});
    if (!query.waitForFinished(3000) || query.exitCode() != 0) return {};
    const QString entryName = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    if (entryName.isEmpty()) return {};
    QFile entry(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entryName));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inMainGroup = false;
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.startsWith("Exec=")) {
            return DesktopEntryCommand(line.mid(5), path);
        }
    }
    return {};
}

class QtDesktop : public Desktop {
public:
    std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) override {
        QFileDialog dialog(parent, request.title, request.directory, request.filter);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    void message(QWidget* parent, const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }

    bool ask(QWidget* parent, const QString& question, const QString& title) override {
        QMessageBox box(QMessageBox::NoIcon, title, question, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.setTextFormat(Qt::PlainText);
        return box.exec() == QMessageBox::Yes;
    }

    void openWithDefaultApplication(const QString& path) override {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    void openInTextEditor(const QString& path) override {
        QStringList command =
            EditorCommand(qEnvironmentVariable("VISUAL"), qEnvironmentVariable("EDITOR"), path);
        if (command.isEmpty()) command = DefaultTextEditorCommand(path);
        if (!command.isEmpty()) {
            const QString program = command.takeFirst();
            if (QProcess::startDetached(program, command)) return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    void openAddress(const QUrl& address) override { QDesktopServices::openUrl(address); }
};

}  // namespace

std::unique_ptr<Desktop> MakeQtDesktop() {
    return std::make_unique<QtDesktop>();
}

QStringList EditorCommand(const QString& visual, const QString& editor, const QString& path) {
    // The variables may carry options ("code -w").
    for (const QString& variable : {visual, editor}) {
        QStringList command = QProcess::splitCommand(variable);
        if (command.isEmpty()) continue;
        command << path;
        return command;
    }
    return {};
}

QStringList DesktopEntryCommand(const QString& exec, const QString& path) {
    QStringList command;
    bool fileTaken = false;
    for (const QString& word : QProcess::splitCommand(exec)) {
        QString argument;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word[i] != '%' || i + 1 == word.size()) {
                argument += word[i];
                continue;
            }
            const QChar code = word[++i];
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
