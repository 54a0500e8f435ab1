/*
 * Maps style names to HTML tags through a fixed table of English and German names, and prepares a
 * rule set for HTML output. namedTag is the one lookup behind HtmlTagForStyle and
 * HtmlStyleTakesClass, so a non-empty name either has a tag of its own or gets "p" plus a class
 * attribute holding the name.
 */
#include "rules/HtmlRules.h"

#include <array>

namespace tagloom {

namespace {

struct NamedTag {
    std::string_view style;
    const char* tag;
};

// Both the English names and the German ones that a German Word installation shows.
constexpr std::array<NamedTag, 14> kNamedTags = {{
    {"Standard", "p"},
    {"Normal", "p"},
    {"Überschrift 1", "h1"},
    {"Heading 1", "h1"},
    {"Überschrift 2", "h2"},
    {"Heading 2", "h2"},
    {"Überschrift 3", "h3"},
    {"Heading 3", "h3"},
    {"Überschrift 4", "h4"},
    {"Heading 4", "h4"},
    {"Überschrift 5", "h5"},
    {"Heading 5", "h5"},
    {"Überschrift 6", "h6"},
    {"Heading 6", "h6"},
}};

// Linear scan with exact byte comparison, first match wins; nullptr means the style has no tag of
// its own: "Heading 3" gives "h3", "heading 3" gives nullptr.
const char* namedTag(std::string_view styleName) {
    for (const NamedTag& named : kNamedTags) {
        if (named.style == styleName) return named.tag;
    }
    return nullptr;
}

}  // namespace

std::string HtmlTagForStyle(std::string_view styleName) {
    if (styleName.empty()) return {};
    const char* tag = namedTag(styleName);
    return tag ? tag : "p";
}

bool HtmlStyleTakesClass(std::string_view styleName) {
    return !styleName.empty() && namedTag(styleName) == nullptr;
}

void ApplyHtmlRules(RuleSet& rules) {
    for (StyleRule& row : rules.rows) {
        row.tagText = HtmlTagForStyle(row.styleName);
        if (HtmlStyleTakesClass(row.styleName)) {
            // Only name and value: a dynamic slot stays dynamic and carries the text.
            row.slot(1).name = "class";
            row.slot(1).value = row.styleName;
        }
    }
    // These fixed options overwrite whatever the set held; only the rows' tags and slot 1 depend
    // on the style names.
    rules.chkSpecial = 1;
    rules.cmbSpecialItalics = "em";
    rules.cmbSpecialBold = "strong";
    rules.cmbSpezialUnderline = "u";
    rules.cmbSpecialSmallCaps.clear();
    rules.chkUml = 1;
    rules.cmbSpezialLineBreak = "br";
    rules.txtRootElement = "body";
    rules.chkFussnote = 0;
    rules.chkHyperlinks = 1;
    rules.cmbHyperlinks = "a";
    rules.txtHyperlinkAttribute = "href";
    rules.txtHyperlinkReplace = ".html";
    rules.chkLists = 1;
    rules.txtListTag = "ul";
    rules.txtListItem = "li";
    rules.chkInsertBefore = 0;
}

StyleRule HtmlRuleForStyle(std::string_view styleName) {
    StyleRule rule;
    rule.styleName = std::string(styleName);
    rule.tagText = HtmlTagForStyle(styleName);
    // HtmlTagForStyle gives "" only for an empty name, so here even an empty style gets "p".
    if (rule.tagText.empty()) rule.tagText = "p";
    if (HtmlStyleTakesClass(styleName)) rule.slot(1) = {"class", std::string(styleName), 0};
    rule.summaryText = SummaryText(rule);
    return rule;
}

std::string HtmlTarget(const std::string& target, const std::string& source) {
    if (!target.empty() || source.empty()) return target;
    return source + ".html";
}

}  // namespace tagloom
