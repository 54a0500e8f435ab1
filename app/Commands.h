// The commands that the batch mode and the windows share: analyse a source, load a rule set,
// prepare the automatic HTML rules.
#pragma once

#include <string>

#include "convert/MainState.h"
#include "convert/RunReporter.h"
#include "rules/RuleFile.h"

namespace tagloom {

// Opens the document at path by its content (the reader that understands it decides) and
// analyses it into state. Throws SourceError naming the file and the reason; state then
// keeps its earlier document and analysis.
void AnalyseSourceFile(MainState& state, const std::string& path, RunReporter& reporter);

// Loads the rule set at path (either form) into state.rules, all or nothing (throws
// RuleFileError), then reads the template it names; returns the form of the file. A rule set
// that names no template drops the template in force, so that a template of an earlier rule
// set never frames this one's output.
RuleFileForm LoadRulesAndTemplate(MainState& state, const std::string& path, RunReporter& reporter);

// The automatic HTML rules before their conversion: the target (the source path + ".html"
// unless one is set), the rows' tags and class attributes, the HTML options and the
// template "html_template.txt" from the program's directory.
void PrepareHtmlConversion(MainState& state, RunReporter& reporter);

}  // namespace tagloom
