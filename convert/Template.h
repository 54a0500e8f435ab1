// The output template: header and footer around the converted text.
#pragma once

#include <string>

#include "convert/MainState.h"
#include "convert/RunReporter.h"

namespace tagloom {

inline constexpr const char* kTemplateMarker = "<!-- word text -->";

// The file the template's name stands for: a relative name is looked up beside the rule set
// it came from first (where the two are kept together), then in the current folder.
std::string TemplatePath(const RuleSet& rules);

// Reads the template named by rules.txtTemplate into TemplateLines/TemplateCount, or reports
// why it cannot and empties txtTemplate; then no template is in force.
// Returns true when a template is in force afterwards.
bool ReadTemplate(MainState& state, RunReporter& reporter);

// Drops the template in force (txtTemplate emptied by a cancel, a missing file, a rule set
// without a template).
void ClearTemplate(MainState& state);

// Header, the working text and footer, every line ended by CR LF.
std::string FrameWithTemplate(const MainState& state, std::string workingText);

}  // namespace tagloom
