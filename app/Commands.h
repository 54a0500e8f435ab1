// The commands that the batch mode and the windows share: analyse a source, load a rule set,
// prepare the automatic HTML rules, convert.
#pragma once

#include <string>

#include "app/MainState.h"
#include "base/RunReporter.h"
#include "convert/Conversion.h"
#include "rules/RuleFile.h"

namespace tagloom {

// The whole analysis of an opened document: makes it the active document of state with
// txtSource = path, sets ParagraphCount and UsedStyles, fills the rule rows and reports the
// status line, first "please wait, checking doc ..." and at the end the counts.
void AnalyseDocument(MainState& state, std::shared_ptr<const WordDocument> document,
                     const std::string& path, RunReporter& reporter);

// Opens the document at path by its content (the reader that understands it decides) and
// analyses it into state. Throws SourceError naming the file and the reason; state then
// keeps its earlier document and analysis.
void AnalyseSourceFile(MainState& state, const std::string& path, RunReporter& reporter);

// Loads the rule set at path (either form) into state.rules, all or nothing (throws
// RuleFileError), then reads the template it names; returns the form of the file. A rule set
// that names no template drops the template in force, so that a template of an earlier rule
// set never frames this one's output. templateRead, when given, is set to false when the rule
// set names a template that cannot be read (said on reporter), else to true.
RuleFileForm LoadRulesAndTemplate(MainState& state, const std::string& path, RunReporter& reporter,
                                  bool* templateRead = nullptr);

// The automatic HTML rules before their conversion: the target (the source path + ".html"
// unless one is set), the rows' tags and class attributes, the HTML options and the
// template "html_template.txt" from the program's directory. Returns false when that
// template cannot be read (said on reporter): the page would lack its head.
bool PrepareHtmlConversion(MainState& state, RunReporter& reporter);

// The automatic HTML rules for the styles no row holds: every one becomes a classed paragraph.
FallbackRule HtmlFallbackRule();

// What a run of the active document reads: its paragraphs, the rule set, the template in
// force and, with chkUml on, the entity table of the program's directory. fallback converts
// the styles that no row holds (the automatic HTML mode).
ConversionInput ConversionInputOf(const MainState& state, FallbackRule fallback = {});

// Converts the active document into state.txtTarget.
RunResult ConvertActiveDocument(const MainState& state, RunReporter& reporter,
                                FallbackRule fallback = {});

// The Convert button: refuses an empty target with a message, else converts.
RunResult ConvertClick(const MainState& state, RunReporter& reporter);

}  // namespace tagloom
