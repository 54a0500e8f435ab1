// The analysis of an opened document: paragraph count, styles in order of first use, rule rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/RunReporter.h"
#include "rules/RuleSet.h"
#include "source/WordDocument.h"

namespace tagloom {

struct StyleCensus {
    std::int64_t ParagraphCount = 0;
    std::int64_t characterCount = 0;
    // Distinct paragraph style names in order of first use, "Standard" always first.
    std::vector<std::string> UsedStyles{"Standard"};
};

// Walks the paragraphs once; the progress bar runs from 1 to the paragraph count.
// No limit on paragraphs or styles.
StyleCensus CountStyles(const WordDocument& document, RunReporter& reporter);

// The tag proposed for a style: the name with every blank removed ("Heading 1" gives "Heading1").
std::string ProposedTag(std::string_view styleName);

// Rows 1..16 take entries 1..16 of usedStyles as style names (empty past the end). A row whose
// new style is not empty keeps its tag, or gets the proposed tag when it has none; a row
// whose new style is empty loses its tag. Levels, slots, child elements, ignore-text flags and
// summary texts stay.
void FillRuleRows(RuleSet& rules, const std::vector<std::string>& usedStyles);

// "finisehd (" chars " chars, " paragraphs " paragraphs and " styles " used styles) -- ..."
std::string AnalysisStatusText(std::int64_t characterCount, std::int64_t paragraphCount,
                               std::int64_t usedStyleCount);

}  // namespace tagloom
