/*
 * Builds a non-modal dialog for the list and insert-before options, whose line edits and check
 * boxes write straight into the shared RuleSet as the user types or toggles. addText and addCheck
 * create each widget under an object name and connect it to a member pointer of RuleSet. refresh
 * later finds the widgets by those same names and copies the rule set back into them, with
 * refreshing_ set so the write-back lambdas ignore the signals raised by its own setText and
 * setChecked. Close hides the window rather than destroying it and emits closedByUser.
 */
#include "app/gui/SpecialWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tagloom::gui {

SpecialWindow::SpecialWindow(RuleSet& rules, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), rules_(rules) {
    setObjectName("frmSpecial");
    setWindowTitle("Special Settings");
    setModal(false);

    auto* lists = new QGroupBox("Lists");
    auto* listsLayout = new QGridLayout(lists);
    listsLayout->addWidget(addCheck("chkLists", "Detect Lists in Word Doc", &RuleSet::chkLists), 0,
                           0, 1, 2);
    auto* note = new QLabel(
        "Note: In most cases it is better to use Word Paragraphs Styles to "
        "detect Lists");
    note->setWordWrap(true);
    listsLayout->addWidget(note, 1, 0, 1, 2);
    listsLayout->addWidget(new QLabel("Tag and attribute for Lists"), 2, 0);
    listsLayout->addWidget(addText("txtListTag", &RuleSet::txtListTag), 2, 1);
    listsLayout->addWidget(new QLabel("List Item (leave blank to ignore)"), 3, 0);
    listsLayout->addWidget(addText("txtListItem", &RuleSet::txtListItem), 3, 1);

    auto* insert = new QGroupBox("insert Tag before ...");
    auto* insertLayout = new QGridLayout(insert);
    insertLayout->addWidget(
        addCheck("chkInsertBefore", "Insert Tag B before Tag A (with two attributes)",
                 &RuleSet::chkInsertBefore),
        0, 0, 1, 2);
    // Each name here must match a pair in refresh, which finds the widget by that name; the rows
    // start at 1, below the check box in row 0.
    const struct {
        const char* caption;
        const char* name;
        std::string RuleSet::*field;
    } texts[] = {{"Tag A", "txtTagA", &RuleSet::txtTagA},
                 {"Tag B", "txtTagB", &RuleSet::txtTagB},
                 {"First Attribute", "txtAt1", &RuleSet::txtAt1},
                 {"Second Attribute", "txtAt2", &RuleSet::txtAt2},
                 {"Attribute Value", "txtAttValue", &RuleSet::txtAttValue}};
    // After the loop row is 6, so the counter check box sits in row 6, the heading in row 7 and
    // the two example lines in rows 8 and 9.
    int row = 1;
    for (const auto& t : texts) {
        insertLayout->addWidget(new QLabel(t.caption), row, 0);
        insertLayout->addWidget(addText(t.name, t.field), row++, 1);
    }
    insertLayout->addWidget(addCheck("chkAutoIncrement", "counter", &RuleSet::chkAutoIncrement),
                            row++, 1);
    auto* example = new QLabel("Example");
    QFont bold = example->font();
    bold.setBold(true);
    example->setFont(bold);
    insertLayout->addWidget(example, row++, 0, 1, 2);
    for (const char* line :
         {"Source: <h1>Hallo</h1>", "Result: <a name='anchor1' id='anchor1'></a><h1>Hallo</h1>"}) {
        auto* label = new QLabel(line);
        // Plain text, so the angle brackets show as written instead of being read as rich text
        // markup.
        label->setTextFormat(Qt::PlainText);
        insertLayout->addWidget(label, row++, 0, 1, 2);
    }

    auto* close = new QPushButton("Close");
    close->setObjectName("cmdHide");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &SpecialWindow::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lists);
    layout->addWidget(insert);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The dialog stays at its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // This runs only after every widget exists, because refresh looks each one up with findChild
    // and uses the result at once.
    refresh();
}

QLineEdit* SpecialWindow::addText(const char* name, std::string RuleSet::*field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMinimumWidth(180);
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        // While refresh is filling the widgets, this change came from the rule set itself, so it
        // is not written back.
        if (!refreshing_) rules_.*field = text.toStdString();
    });
    return edit;
}

QCheckBox* SpecialWindow::addCheck(const char* name, const QString& caption, int RuleSet::*field) {
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        // The field gets exactly 1 or 0, and refresh ticks the box only when the field is 1, so
        // any other stored value shows as unticked.
        if (!refreshing_) rules_.*field = on ? 1 : 0;
    });
    return box;
}

void SpecialWindow::refresh() {
    // The flag is raised for the whole fill, because each setText and setChecked fires the signals
    // connected in addText and addCheck.
    refreshing_ = true;
    for (auto [name, field] :
         {std::pair{"txtListTag", &RuleSet::txtListTag},
          std::pair{"txtListItem", &RuleSet::txtListItem}, std::pair{"txtTagA", &RuleSet::txtTagA},
          std::pair{"txtTagB", &RuleSet::txtTagB}, std::pair{"txtAt1", &RuleSet::txtAt1},
          std::pair{"txtAt2", &RuleSet::txtAt2}, std::pair{"txtAttValue", &RuleSet::txtAttValue}}) {
        findChild<QLineEdit*>(name)->setText(QString::fromStdString(rules_.*field));
    }
    for (auto [name, field] : {std::pair{"chkLists", &RuleSet::chkLists},
                               std::pair{"chkInsertBefore", &RuleSet::chkInsertBefore},
                               std::pair{"chkAutoIncrement", &RuleSet::chkAutoIncrement}}) {
        findChild<QCheckBox*>(name)->setChecked(rules_.*field == 1);
    }
    refreshing_ = false;
}

// Runs for Close and for Escape; hiding keeps the widgets and their values for the next show.
void SpecialWindow::reject() {
    hide();
    emit closedByUser();
}

}  // namespace tagloom::gui
