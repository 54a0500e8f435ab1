// A conversion run: the document's paragraphs by their rules into the target file.
#pragma once

#include <string>

#include "convert/MainState.h"
#include "convert/RunReporter.h"

namespace tagloom {

enum class RunOutcome {
    Written,      // the target holds the new output
    NoTarget,     // no target path: "select target-file first!"
    RuleError,    // a paragraph's style has no rule row
    InvalidName,  // a tag or attribute name is not an XML name
    Failed,       // reading the document or writing the target failed
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Failed;
    std::string error;  // what went wrong, naming the file or the row; empty when written
    double seconds = 0;
};

// The Convert button: refuses an empty target with a message, else runs the conversion.
RunResult ConvertClick(MainState& state, RunReporter& reporter);

// Converts the active document (state.document, paragraphs 1..ParagraphCount) to state.txtTarget.
// A run that stops leaves an earlier target untouched.
RunResult RunConversion(MainState& state, RunReporter& reporter);

// The output text that a run would write, without touching any file: what RunConversion writes.
RunResult Convert(MainState& state, RunReporter& reporter, std::string& output);

// The paragraph's text after the marking and the clean-up of inline formats.
std::string MarkInlineFormats(const MainState& state, std::string_view rawText);

}  // namespace tagloom
