// Pairs the rule rows with an analysed document's styles by name, and the text that shows
// everything a row carries. No window needed: the main window calls these after an analysis.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleSet.h"

namespace tagloom {

// What a re-matching did, for the status line.
struct StyleMatch {
    int styles = 0;    // the document's styles considered
    int matched = 0;   // styles that found a row naming them
    int proposed = 0;  // styles that got a new row with the proposed tag
    int kept = 0;      // rows for styles the document lacks, kept after the document's styles
    int unplaced = 0;  // styles left without a row because all rows are taken
};

// Rebuilds the rows of `rules` for the document's styles (in order of first use): each
// style takes the whole row (tag, level, slots, child element, ignore-text flag) of the first
// row whose style name equals it exactly; a style no row names gets a fresh row with
// propose(style) as its tag. After them come, in their old order, the rows that name a style
// the document lacks (so that saving loses nothing), then empty rows. Rows with an empty
// style name apply to no paragraph and are dropped. When the rows are too few, a user's row
// is never dropped: the styles that would only get a proposed row are left out first, from
// the last used. The options and the rule-set path stay as they are.
StyleMatch MatchRulesToStyles(RuleSet& rules, const std::vector<std::string>& styles,
                              const std::function<std::string(std::string_view)>& propose);

// One line for the status bar: "3 of 5 styles matched a rule by name, 2 new rows, 1 rule for
// other styles kept" (parts with nothing to say are left out).
std::string StyleMatchText(const StyleMatch& match);

// Everything a row carries, for the rule grid's "Special" column: each named slot as
// name='value' (a dynamic slot as name=[paragraph text]), the child element and the
// ignore-text flag, in the order of the summary text.
std::string RowContentText(const StyleRule& row);

}  // namespace tagloom
