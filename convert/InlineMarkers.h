// Hard formats, footnotes and hyperlinks of a paragraph as inline markers in its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/RuleSet.h"
#include "source/WordDocument.h"

namespace tagloom {

// The marking stage: rebuilds the paragraph's raw text with the markers of the formats,
// footnotes and hyperlinks that the options ask for. Runs only when one of them is on.
std::string MarkInlineMarkup(const WordDocument& document, std::int64_t paragraph,
                             const RuleSet& rules, std::string_view rawText);

}  // namespace tagloom
