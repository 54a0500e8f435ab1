// A conversion run: the document's paragraphs by their rules into the output text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/RunReporter.h"
#include "convert/CharTable.h"
#include "convert/Template.h"
#include "rules/RuleSet.h"
#include "source/WordDocument.h"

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

// The rule for a paragraph whose style no row holds; nullopt stops the run with a rule error.
using FallbackRule = std::function<std::optional<StyleRule>(std::string_view styleName)>;

// Everything a run reads, and nothing else.
struct ConversionInput {
    std::shared_ptr<const WordDocument> document;  // null only when paragraphCount is 0
    std::int64_t paragraphCount = 0;               // the run converts paragraphs 1..this
    std::string sourcePath;                        // the document's file, for messages
    RuleSet rules;
    TemplateFrame frame;        // header and footer; count 0: the text alone
    FallbackRule fallbackRule;  // empty: every style needs a row (the automatic HTML mode sets one)
    EntityTable entities;       // used when rules.chkUml is 1
};

// The output text that a run would write, without touching any file.
RunResult Convert(const ConversionInput& input, RunReporter& reporter, std::string& output);

// Converts and writes the output to target. A run that stops leaves an earlier target untouched.
// Reports the status line and the elapsed time at the end.
RunResult ConvertToFile(const ConversionInput& input, const std::string& target,
                        RunReporter& reporter);

// The text of paragraph (1-based) after the inline marking and the clean-up of the text.
std::string MarkInlineFormats(const ConversionInput& input, std::int64_t paragraph,
                              std::string_view rawText);

}  // namespace tagloom
