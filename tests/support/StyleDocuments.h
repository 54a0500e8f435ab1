// Test doubles for the style analysis: documents made of styles alone, a reporter that keeps
// the status lines and every progress value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RunReporter.h"
#include "source/StoredDocument.h"

namespace tagloom::testing {

// One paragraph per style, its text "text of <style>".
inline std::shared_ptr<StoredDocument> DocumentWith(const std::vector<std::string>& styles) {
    auto document = std::make_shared<StoredDocument>();
    for (const std::string& style : styles) {
        ParagraphData paragraph;
        paragraph.text = "text of " + style;
        paragraph.style = style;
        document->appendParagraph(std::move(paragraph));
    }
    return document;
}

// Keeps what the analysis reports.
class Recorder : public RunReporter {
public:
    void status(const std::string& text) override { statuses.push_back(text); }
    void progressMaximum(std::int64_t value) override { maximum = value; }
    void progressValue(std::int64_t value) override { values.push_back(value); }
    void message(const std::string& text, const std::string&) override { messages.push_back(text); }
    bool ask(const std::string&, const std::string&) override { return false; }

    std::vector<std::string> statuses, messages;
    std::int64_t maximum = -1;
    std::vector<std::int64_t> values;
};

}  // namespace tagloom::testing
