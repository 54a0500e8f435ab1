/*
 * Rebuilds a rule set's rows around the styles an analysis found, then turns the outcome and
 * single rows into display text. MatchRulesToStyles first indexes the first row for each style
 * name, then walks the document's styles once: a style either takes a copy of its row or gets a
 * fresh proposed one. Untouched named rows are collected next, proposed rows are trimmed if the
 * total exceeds the fixed row count, and every row is then rewritten in place and padded with
 * empty rows. The StyleMatch counts it fills feed StyleMatchText; RowContentText reads one row on
 * its own.
 */
#include "rules/StyleMatching.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tagloom {

StyleMatch MatchRulesToStyles(RuleSet& rules, const std::vector<std::string>& styles,
                              const std::function<std::string(std::string_view)>& propose) {
    StyleMatch match;
    // The first row naming a style wins, as the conversion's lookup would pick it.
    std::unordered_map<std::string_view, std::size_t> firstRow;
    for (std::size_t i = 0; i < rules.rows.size(); ++i) {
        const std::string& name = rules.rows[i].styleName;
        // emplace keeps an existing key, so a later row repeating a name leaves the first row's
        // index. The views point into rules.rows, which is not written until the final rewrite.
        if (!name.empty()) firstRow.emplace(name, i);
    }

    struct Entry {
        StyleRule row;
        bool proposed;
    };
    std::vector<Entry> forDocument;
    std::unordered_set<std::string_view> documentStyles;
    std::vector<bool> used(rules.rows.size(), false);
    for (const std::string& style : styles) {
        // A style listed twice counts once: {"A","B","A"} gives styles = 2.
        if (!documentStyles.insert(style).second) continue;
        ++match.styles;
        const auto found = firstRow.find(style);
        if (found != firstRow.end()) {
            forDocument.push_back({rules.rows[found->second], false});
            // Marks the row so the collection of remaining rows below does not keep it a second
            // time.
            used[found->second] = true;
            ++match.matched;
        } else {
            StyleRule fresh;
            fresh.styleName = style;
            fresh.tagText = propose(style);
            forDocument.push_back({std::move(fresh), true});
        }
    }
    // Rows for other styles, and later rows repeating a style name (never used by a run, but
    // the user's work all the same).
    std::vector<StyleRule> kept;
    for (std::size_t i = 0; i < rules.rows.size(); ++i) {
        // Rows with an empty style name are neither used nor kept, so they vanish from the result.
        if (!used[i] && !rules.rows[i].styleName.empty()) kept.push_back(rules.rows[i]);
    }

    // Too many: drop proposed rows from the last used style backwards.
    const std::size_t capacity = rules.rows.size();
    std::size_t total = forDocument.size() + kept.size();
    // Counts i down from the last entry and stops as soon as everything fits. Matched and kept
    // entries are distinct rows, so they alone never exceed capacity. Example: 16 rows, 10
    // matched, 4 kept, 5 proposed gives a total of 19; the last 3 proposed entries go and unplaced
    // becomes 3.
    for (std::size_t i = forDocument.size(); i-- > 0 && total > capacity;) {
        if (!forDocument[i].proposed) continue;
        // Erasing at i shifts only later entries, so the indices still to visit stay valid.
        forDocument.erase(forDocument.begin() + static_cast<std::ptrdiff_t>(i));
        --total;
        ++match.unplaced;
    }

    // After trimming, total is at most capacity, so r never runs past the rows.
    std::size_t r = 0;
    for (Entry& entry : forDocument) {
        if (entry.proposed) ++match.proposed;
        rules.rows[r++] = std::move(entry.row);
    }
    for (StyleRule& row : kept) {
        rules.rows[r++] = std::move(row);
        ++match.kept;
    }
    for (; r < capacity; ++r) rules.rows[r] = StyleRule{};
    return match;
}

// Example: matched 3, styles 5, proposed 2, kept 1 gives "3 of 5 styles matched a rule by name, 2
// new rows, 1 rule for other styles kept".
std::string StyleMatchText(const StyleMatch& match) {
    std::string text = std::to_string(match.matched) + " of " + std::to_string(match.styles) +
                       (match.styles == 1 ? " style" : " styles") + " matched a rule by name";
    if (match.proposed > 0) {
        text += ", " + std::to_string(match.proposed) +
                (match.proposed == 1 ? " new row" : " new rows");
    }
    if (match.kept > 0) {
        text += ", " + std::to_string(match.kept) +
                (match.kept == 1 ? " rule for other styles kept" : " rules for other styles kept");
    }
    if (match.unplaced > 0) {
        text += ", " + std::to_string(match.unplaced) +
                (match.unplaced == 1 ? " style without a row" : " styles without a row") +
                " (all rows taken)";
    }
    return text;
}

std::string RowContentText(const StyleRule& row) {
    std::string text;
    // Slots with an empty name are skipped. Each written slot ends with a space, so the text
    // carries a trailing blank.
    for (const AttributeRule& slot : row.attributes) {
        if (slot.name.empty()) continue;
        text += slot.name;
        text += slot.isDynamic() ? "=[paragraph text] " : "='" + slot.value + "' ";
    }
    if (!row.childElement.empty()) text += " In Child: " + row.childElement;
    // Only the value 1 adds the flag text; any other value adds nothing.
    if (row.ignoreText == 1) text += " ignore text ";
    return text;
}

}  // namespace tagloom
