#include "app/gui/AboutBox.h"

#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/StartUp.h"
#include "app/gui/ClickableLabel.h"
#include "app/gui/Desktop.h"
#include "base/RunReporter.h"

namespace tagloom::gui {
namespace {

ClickableLabel* makeLabel(const char* name, const QString& text, int pointSize, bool bold) {
    auto* label = new ClickableLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    if (pointSize > 0) font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

}  // namespace

AboutBox::AboutBox(Desktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    setWindowTitle("About tagloom");
    setModal(false);

    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);
    auto* content = new QVBoxLayout(frame);
    content->setContentsMargins(24, 18, 24, 18);
    content->setSpacing(10);

    ClickableLabel* closers[] = {
        makeLabel("lblCompanyProduct", "Word documents to XML, by their paragraph styles", 18,
                  true),
        makeLabel("lblProductName", kProgramTitle, 32, true),
        makeLabel("Label1", "Free software, written and kept by the tagloom developers", 0, false),
    };
    for (ClickableLabel* label : closers) {
        content->addWidget(label);
        connect(label, &ClickableLabel::clicked, this, &QDialog::close);
    }
    auto* link = makeLabel("Label2", kProjectAddress, 0, false);
    StyleAsLink(link, false);
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &ClickableLabel::clicked, this,
            [&desktop] { desktop.openAddress(QUrl(kProjectAddress)); });
    content->addWidget(link);
    auto* version = makeLabel("lblVersion", QString::fromStdString(AboutVersionText()), 12, true);
    version->setAlignment(Qt::AlignRight);
    connect(version, &ClickableLabel::clicked, this, &QDialog::close);
    content->addWidget(version);
    content->addWidget(makeLabel("Label3", "", 0, false));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    // Letters, digits, blank, Enter, Escape and Backspace type a character; arrows do not.
    if (!event->text().isEmpty()) {
        close();
        return;
    }
    event->ignore();
}

void AboutBox::mouseReleaseEvent(QMouseEvent*) {
    close();
}

}  // namespace tagloom::gui
