// frmSplash: the About box. Closes on a click or on any key that types a character.
#pragma once

#include <QDialog>

namespace tagloom::gui {

class Desktop;

class AboutBox : public QDialog {
    Q_OBJECT

public:
    AboutBox(Desktop& desktop, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tagloom::gui
