#include "source/Analysis.h"

#include <algorithm>
#include <unordered_set>

namespace tagloom {

StyleCensus CountStyles(const WordDocument& document, RunReporter& reporter) {
    StyleCensus census;
    census.ParagraphCount = document.paragraphCount();
    census.characterCount = document.characterCount();
    reporter.progressMaximum(census.ParagraphCount);
    // A set beside the ordered list: documents with hundreds of styles stay linear.
    std::unordered_set<std::string> seen{census.UsedStyles.front()};
    // Paragraphs come in stretches of one style.
    std::string previous;
    // The progress bar hears of every so many paragraphs at most, and of the last.
    constexpr std::int64_t kReportEvery = 4096;
    std::int64_t reported = 0;
    for (std::int64_t i = 1; i <= census.ParagraphCount; ++i) {
        const std::string& style = document.paragraphStyle(i);
        if (i == 1 || style != previous) {
            previous = style;
            if (seen.insert(style).second) census.UsedStyles.push_back(style);
        }
        // Paragraphs alike to this one have its style.
        i += std::min(document.alikeFollowing(i), census.ParagraphCount - i);
        if (i - reported >= kReportEvery || i == census.ParagraphCount) {
            reporter.progressValue(i);
            reported = i;
        }
    }
    return census;
}

std::string ProposedTag(std::string_view styleName) {
    std::string tag;
    for (char c : styleName) {
        if (c != ' ') tag += c;
    }
    return tag;
}

void FillRuleRows(RuleSet& rules, const std::vector<std::string>& usedStyles) {
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        StyleRule& row = rules.row(r);
        const std::size_t entry = static_cast<std::size_t>(r - 1);
        row.styleName = entry < usedStyles.size() ? usedStyles[entry] : std::string();
        if (row.styleName.empty()) {
            row.tagText.clear();
        } else if (row.tagText.empty()) {
            row.tagText = ProposedTag(row.styleName);
        }
    }
}

std::string AnalysisStatusText(std::int64_t characterCount, std::int64_t paragraphCount,
                               std::int64_t usedStyleCount) {
    return "finisehd (" + std::to_string(characterCount) + " chars, " +
           std::to_string(paragraphCount) + " paragraphs and " + std::to_string(usedStyleCount) +
           " used styles) -- Please select target-file, see menu 'File'";
}

}  // namespace tagloom
