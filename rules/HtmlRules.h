// The automatic HTML rules: tags and class attributes from style names, fixed HTML options.
#pragma once

#include <string>
#include <string_view>

#include "rules/RuleSet.h"

namespace tagloom {

// The template of the automatic HTML rules, in the program's directory.
inline constexpr const char* kHtmlTemplateName = "html_template.txt";

// The HTML tag for a style name: "" for the empty name, "p" for "Standard" and "Normal",
// "h1".."h6" for "Heading 1".."Heading 6" and "Überschrift 1".."Überschrift 6", "p" for any
// other name (exact comparison: "heading 1" and "Heading 7" are other names).
std::string HtmlTagForStyle(std::string_view styleName);

// True when the style gets a class attribute holding its name: any non-empty name
// without a tag of its own.
bool HtmlStyleTakesClass(std::string_view styleName);

// Sets the tags of rows 1..16 from their style names and slot 1 ("class" = the style name) of
// the rows whose style has no tag of its own; then the fixed HTML options. Levels, slots 2..5,
// slot 1's dynamic flag, child elements, ignore-text flags, summary texts, the template and
// every other option stay as they are. Running it twice gives what running it once gives.
void ApplyHtmlRules(RuleSet& rules);

// What the automatic HTML rules give a paragraph whose style no row holds: a "p" element at
// level 1 with the class attribute holding the style name (or the tag of a known style).
StyleRule HtmlRuleForStyle(std::string_view styleName);

// The target of an HTML conversion: the target already set, else the source path with
// ".html" appended ("report.doc" gives "report.doc.html"); empty when both are empty.
std::string HtmlTarget(const std::string& target, const std::string& source);

}  // namespace tagloom
