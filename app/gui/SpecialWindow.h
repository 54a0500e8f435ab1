// frmSpecial: the rarely used options (lists, insert-before), shown and hidden from the menu.
#pragma once

#include <QDialog>

#include "rules/RuleSet.h"

class QCheckBox;
class QLineEdit;

namespace tagloom::gui {

class SpecialWindow : public QDialog {
    Q_OBJECT

public:
    SpecialWindow(RuleSet& rules, QWidget* parent);

    // Shows what the rule set holds now (after a load or the automatic HTML rules).
    void refresh();

signals:
    // "Close" (or Escape) hid the window; the menu item loses its tick.
    void closedByUser();

public slots:
    void reject() override;

private:
    QLineEdit* addText(const char* name, std::string RuleSet::*field);
    QCheckBox* addCheck(const char* name, const QString& caption, int RuleSet::*field);

    RuleSet& rules_;
    bool refreshing_ = false;
};

}  // namespace tagloom::gui
