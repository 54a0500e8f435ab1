// A label that answers a click: the help link, the About box's lines.
#pragma once

#include <QLabel>
#include <QMouseEvent>

namespace tagloom::gui {

class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Taken here: a label with nothing connected does nothing, not what its window does.
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit clicked();
    }
};

// A blue, underlined label that opens an address.
inline void StyleAsLink(QLabel* label, bool bold) {
    QFont font = label->font();
    font.setUnderline(true);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0xCC));
    label->setPalette(palette);
}

}  // namespace tagloom::gui
