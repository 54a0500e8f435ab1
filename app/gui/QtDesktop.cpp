#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include "app/gui/Desktop.h"

namespace tagloom::gui {
namespace {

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
        // The variables may carry options ("code -w"); they are split as a command line
        // would be, and the path is added as one argument: no shell sees it.
        for (const char* variable : {"VISUAL", "EDITOR"}) {
            QStringList command = QProcess::splitCommand(qEnvironmentVariable(variable));
            if (command.isEmpty()) continue;
            const QString program = command.takeFirst();
            command << path;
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

}  // namespace tagloom::gui
