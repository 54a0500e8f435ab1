// The program's state between commands: settings, the analysed document, the template.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/RuleSet.h"
#include "source/WordDocument.h"

namespace tagloom {

// Paths given on the command line; a non-empty entry makes its command skip the dialog.
struct CommandLineValues {
    std::string source;
    std::string target;
    std::string rules;
};

struct MainState {
    RuleSet rules;
    std::string txtSource;  // the analysed document's path
    std::string txtTarget;  // where the conversion writes

    std::shared_ptr<const WordDocument> document;  // the active document; null before analysis
    std::int64_t ParagraphCount = 0;
    std::int64_t CurrentParagraph = 0;
    // Distinct style names in order of first use; entry 1 (index 0) is always "Standard".
    std::vector<std::string> UsedStyles{"Standard"};
    std::int64_t UsedStyleCount() const { return static_cast<std::int64_t>(UsedStyles.size()); }

    // The template in force: TemplateCount lines, then one empty line. 0: none in force.
    std::vector<std::string> TemplateLines;
    std::int64_t TemplateCount = 0;

    CommandLineValues commandLine;
    // When set, a paragraph whose style no row holds is converted by the rule this gives
    // instead of stopping the run (the automatic HTML mode, where documents have many styles).
    std::function<std::optional<StyleRule>(std::string_view styleName)> ruleForUnknownStyle;

    // Where "char_conversion_table.txt", "html_template.txt" and the tutorial live.
    std::filesystem::path programDirectory;
};

}  // namespace tagloom
