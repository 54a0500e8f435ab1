#include "rules/RuleSet.h"

namespace tagloom {

int StyleRule::levelNumber() const {
    if (level.size() == 1 && level[0] >= '1' && level[0] <= '5') return level[0] - '0';
    return 1;
}

std::string SummaryText(const StyleRule& row) {
    std::string text;
    for (const AttributeRule& slot : row.attributes) {
        if (slot.name.empty()) continue;
        text += slot.name + "='" + slot.value + "' ";
    }
    if (!row.childElement.empty()) text += " In Child: " + row.childElement;
    if (row.ignoreText == 1) text += " ignore text ";
    return text;
}

int RuleSet::FindRuleRow(std::string_view styleName) const {
    for (int r = 1; r <= kRows; ++r) {
        if (row(r).styleName == styleName) return r;
    }
    return 0;
}

std::string RuleSet::FindTagForStyle(std::string_view styleName) const {
    const int r = FindRuleRow(styleName);
    return r == 0 ? std::string("unknown") : row(r).tagText;
}

std::string_view EndName(std::string_view tagText) {
    return tagText.substr(0, tagText.find(' '));
}

}  // namespace tagloom
