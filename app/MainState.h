// The program's state between commands: the window's fields and settings, the analysed
// document, the template in force, the command line's paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "convert/Template.h"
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
    // Distinct style names in order of first use; entry 1 (index 0) is always "Standard".
    std::vector<std::string> UsedStyles{"Standard"};
    std::int64_t UsedStyleCount() const { return static_cast<std::int64_t>(UsedStyles.size()); }

    TemplateFrame templateFrame;  // the template in force

    CommandLineValues commandLine;

    // Where "char_conversion_table.txt", "html_template.txt" and the tutorial live.
    std::filesystem::path programDirectory;
};

}  // namespace tagloom
