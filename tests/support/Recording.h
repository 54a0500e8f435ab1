// Test doubles for the conversion run: a reporter that records, documents built in code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/RunReporter.h"
#include "convert/Conversion.h"
#include "source/StoredDocument.h"

namespace tagloom::testing {

class RecordingReporter : public RunReporter {
public:
    void status(const std::string& text) override { statuses.push_back(text); }
    void progressMaximum(std::int64_t maximum) override { progressMax = maximum; }
    void progressValue(std::int64_t value) override { progress = value; }
    void message(const std::string& text, const std::string&) override { messages.push_back(text); }
    bool ask(const std::string& question, const std::string&) override {
        questions.push_back(question);
        return answer;
    }

    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::int64_t progressMax = -1;
    std::int64_t progress = -1;
    bool answer = true;
};

struct Para {
    std::string style;
    std::string text;
    ListInfo list{};
};

// A input whose active document holds these paragraphs; whitespace layout off unless asked.
inline ConversionInput InputWith(const std::vector<Para>& paragraphs, bool layout = false) {
    auto document = std::make_shared<StoredDocument>();
    for (const Para& p : paragraphs)
        document->appendParagraph({.text = p.text, .style = p.style, .list = p.list});
    ConversionInput input;
    input.document = document;
    input.paragraphCount = document->paragraphCount();
    input.rules.mnuWhitespace = layout ? -1 : 0;
    return input;
}

inline void SetRow(RuleSet& rules, int r, const std::string& style, const std::string& tag,
                   int level = 1) {
    rules.row(r).styleName = style;
    rules.row(r).tagText = tag;
    rules.row(r).level = std::to_string(level);
}

// The output text of a run (no file written), with the outcome checked by the caller.
inline std::string ConvertToText(const ConversionInput& input, RecordingReporter& reporter,
                                 RunOutcome expected = RunOutcome::Written) {
    std::string output;
    const RunResult result = Convert(input, reporter, output);
    EXPECT_EQ(result.outcome, expected) << result.error;
    return output;
}

}  // namespace tagloom::testing
