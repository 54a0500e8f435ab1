/*
 * Builds a non-modal dialog with one line of name, value and "=Text" box for each AttributeEditor
 * slot, plus a child-text field and an ignore-text box, and keeps an AttributeEditor as the
 * working copy between these widgets and one RuleSet row. openRow fills the editor from the row
 * and pushes it into the widgets with showEditor; from then on each widget change writes into the
 * editor, not into the row. Only accept hands the editor back to the row through editor_.ok and
 * emits stored and closed, while reject just hides and emits closed. The showing_ flag keeps the
 * widgets' change signals from echoing back into the editor while showEditor sets them.
 */
#include "app/gui/AttributeWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tagloom::gui {

AttributeWindow::AttributeWindow(RuleSet& rules, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), rules_(rules) {
    setObjectName("frmAtribute");
    setWindowTitle("Set Attributes");
    setModal(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Attribute"), 0, 0);
    grid->addWidget(new QLabel("Value"), 0, 1);
    grid->addWidget(new QLabel("=Text"), 0, 2);
    // Slots are numbered from 1 as the editor counts them; i is the 0-based index into the widget
    // arrays, so slot 1 lives in names_[0].
    for (int s = 1; s <= AttributeEditor::kSlots; ++s) {
        const std::size_t i = static_cast<std::size_t>(s - 1);
        const QString n = QString::number(s);
        names_[i] = new QLineEdit;
        names_[i]->setObjectName("txtAtribut_" + n);
        values_[i] = new QLineEdit;
        values_[i]->setObjectName("txtValue_" + n);
        values_[i]->setMinimumWidth(220);
        // A hidden value box keeps its place, so the lines do not jump.
        QSizePolicy policy = values_[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        values_[i]->setSizePolicy(policy);
        dynamic_[i] = new QCheckBox;
        dynamic_[i]->setObjectName("chkValueDynamisch_" + n);
        dynamic_[i]->setToolTip("the value is the paragraph's text");
        grid->addWidget(names_[i], s, 0);
        grid->addWidget(values_[i], s, 1);
        grid->addWidget(dynamic_[i], s, 2, Qt::AlignCenter);

        // Each lambda captures its 1-based slot number s, which is what the editor's accessors
        // take.
        connect(names_[i], &QLineEdit::textChanged, this, [this, s](const QString& text) {
            if (!showing_) editor_.name(s) = text.toStdString();
        });
        connect(values_[i], &QLineEdit::textChanged, this, [this, s](const QString& text) {
            if (!showing_) editor_.value(s) = text.toStdString();
        });
        // After setDynamic the whole editor is shown again, because the change can alter other
        // fields, such as whether the slot's value box is visible.
        connect(dynamic_[i], &QCheckBox::toggled, this, [this, s](bool on) {
            if (showing_) return;
            editor_.setDynamic(s, on);
            showEditor();
        });
    }

    child_ = new QLineEdit;
    child_->setObjectName("txtChild");
    connect(child_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!showing_) editor_.child() = text.toStdString();
    });
    auto* childLine = new QHBoxLayout;
    childLine->addWidget(new QLabel("Text in Child Element:"));
    childLine->addWidget(child_);

    noText_ = new QCheckBox("ignore text of this paragraph-style");
    noText_->setObjectName("chkNoText");
    connect(noText_, &QCheckBox::toggled, this, [this](bool on) {
        if (!showing_) editor_.setNoText(on);
    });

    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cmdCancel");
    // Without autoDefault, Enter in a line edit goes to the default Ok button rather than to
    // Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &AttributeWindow::reject);
    auto* ok = new QPushButton("Ok");
    ok->setObjectName("cmdOk");
    QFont bold = ok->font();
    bold.setBold(true);
    ok->setFont(bold);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AttributeWindow::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(childLine);
    layout->addWidget(noText_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AttributeWindow::openRow(int row) {
    // row_ is remembered because accept writes back into the same row, whatever the main window
    // does meanwhile.
    row_ = row;
    // The editor is filled from the row; edits stay in the editor until accept, so Cancel leaves
    // the row untouched.
    editor_.fill(rules_.row(row));
    showEditor();
    show();
    raise();
    activateWindow();
}

void AttributeWindow::showEditor() {
    // setText and setChecked emit textChanged and toggled; with showing_ set the slots return at
    // once instead of writing the values straight back.
    showing_ = true;
    for (int s = 1; s <= AttributeEditor::kSlots; ++s) {
        const std::size_t i = static_cast<std::size_t>(s - 1);
        names_[i]->setText(QString::fromStdString(editor_.name(s)));
        values_[i]->setText(QString::fromStdString(editor_.value(s)));
        values_[i]->setVisible(editor_.valueVisible(s));
        dynamic_[i]->setChecked(editor_.dynamic(s));
    }
    child_->setText(QString::fromStdString(editor_.child()));
    noText_->setChecked(editor_.noText());
    showing_ = false;
}

void AttributeWindow::accept() {
    // The editor's content goes into the row first, so listeners of stored, such as the main
    // window's summary field, read the new values.
    editor_.ok(rules_.row(row_));
    hide();
    emit stored(row_);
    emit closed();
}

void AttributeWindow::reject() {
    hide();
    emit closed();
}

}  // namespace tagloom::gui
