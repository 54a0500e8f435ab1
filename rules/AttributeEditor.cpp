#include "rules/AttributeEditor.h"

namespace tagloom {

void AttributeEditor::fill(const StyleRule& row) {
    for (int s = 1; s <= kSlots; ++s) {
        const AttributeRule& slot = row.slot(s);
        name(s) = slot.name;
        value(s) = slot.value;
        const bool on = slot.dynamic == -1;
        if (on != dynamic(s)) setDynamic(s, on);
    }
    noText_ = row.ignoreText == 1;
    child_ = row.childElement;
}

void AttributeEditor::setDynamic(int slot, bool on) {
    dynamic_.at(index(slot)) = on;
    // A dynamic value is the paragraph's text: a fixed value typed before is dropped.
    if (on) value(slot).clear();
}

void AttributeEditor::ok(StyleRule& row) const {
    for (int s = 1; s <= kSlots; ++s) {
        AttributeRule& slot = row.slot(s);
        slot.name = name(s);
        slot.value = value(s);
        slot.dynamic = dynamic(s) ? -1 : 0;
    }
    row.childElement = child_;
    row.ignoreText = noText_ ? 1 : 0;
    row.summaryText = SummaryText(row);
}

}  // namespace tagloom
