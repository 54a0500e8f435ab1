// The output template: header and footer around the converted text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/RunReporter.h"
#include "rules/RuleSet.h"

namespace tagloom {

inline constexpr const char* kTemplateMarker = "<!-- word text -->";

// The template in force: count lines, then one empty line. count 0: none in force.
struct TemplateFrame {
    std::vector<std::string> lines;
    std::int64_t count = 0;
};

// The file the template's name stands for: a relative name is looked up beside the rule set
// it came from first (where the two are kept together), then in the current folder.
std::string TemplatePath(const RuleSet& rules);

// Reads the template named by rules.txtTemplate into frame, or reports why it cannot and
// empties rules.txtTemplate; then no template is in force.
// Returns true when a template is in force afterwards.
bool ReadTemplate(RuleSet& rules, TemplateFrame& frame, RunReporter& reporter);

// Drops the template in force (txtTemplate emptied by a cancel, a missing file, a rule set
// without a template).
void ClearTemplate(TemplateFrame& frame);

// Header, the working text and footer, every line ended by CR LF.
std::string FrameWithTemplate(const TemplateFrame& frame, std::string workingText);

}  // namespace tagloom
