// frmAtribute: edits one rule row's attribute slots, child element and ignore-text flag.
#pragma once

#include <QDialog>
#include <array>

#include "rules/AttributeEditor.h"
#include "rules/RuleSet.h"

class QCheckBox;
class QLineEdit;

namespace tagloom::gui {

class AttributeWindow : public QDialog {
    Q_OBJECT

public:
    AttributeWindow(RuleSet& rules, QWidget* parent);

    // Shows the editor on row 1..16, filled from that row.
    void openRow(int row);
    int currentRow() const { return row_; }

signals:
    void stored(int row);  // Ok wrote the row back
    void closed();         // Ok or Cancel: the main window takes over again

public slots:
    void accept() override;
    void reject() override;

private:
    void showEditor();  // the editor's fields into the widgets

    RuleSet& rules_;
    AttributeEditor editor_;
    int row_ = 1;
    bool showing_ = false;
    std::array<QLineEdit*, AttributeEditor::kSlots> names_{};
    std::array<QLineEdit*, AttributeEditor::kSlots> values_{};
    std::array<QCheckBox*, AttributeEditor::kSlots> dynamic_{};
    QLineEdit* child_ = nullptr;
    QCheckBox* noText_ = nullptr;
};

}  // namespace tagloom::gui
