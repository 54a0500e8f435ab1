// The conversion settings: sixteen style rules and the global options, one object for all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tagloom {

// One attribute slot of a rule row.
struct AttributeRule {
    std::string name;          // empty: slot not in use
    std::string value;         // the fixed value
    std::int16_t dynamic = 0;  // -1: the value is the paragraph's marked text; 0: fixed

    bool isDynamic() const { return dynamic != 0; }
};

// One row of the rule grid.
struct StyleRule {
    static constexpr int kSlots = 5;

    std::string styleName;    // cmbPStyle: compared exactly, case-sensitively
    std::string tagText;      // cmbTagStart: used unchanged as the element name
    std::string level = "1";  // cmbTagLevel: "1" to "5"
    std::array<AttributeRule, kSlots> attributes;  // slots 1..5 as indexes 0..4
    std::string childElement;     // tag text of the element that wraps the text; empty: none
    std::int16_t ignoreText = 0;  // 1: the paragraph's text is dropped
    std::string summaryText;      // txtAtribute: display only, see SummaryText

    // The level as a number 1..5; anything unreadable counts as 1.
    int levelNumber() const;
    AttributeRule& slot(int s) { return attributes.at(static_cast<std::size_t>(s - 1)); }
    const AttributeRule& slot(int s) const {
        return attributes.at(static_cast<std::size_t>(s - 1));
    }
};

// The summary of a row's slots, child element and ignore-text flag, e.g.
// "class='intro'  In Child: span ignore text ".
std::string SummaryText(const StyleRule& row);

// Check boxes hold 0 or 1, menu items -1 (ticked) or 0, as the rule-set file stores them.
struct RuleSet {
    static constexpr int kRows = 16;

    std::array<StyleRule, kRows> rows;  // rows 1..16 as indexes 0..15
    std::string txtRuleset;             // path of the rule-set file last loaded or saved

    std::string txtRootElement = "body";
    std::string txtTemplate;
    int chkSpecial = 0;
    std::string cmbSpezialLineBreak = "br";
    std::string cmbSpecialItalics = "i";
    std::string cmbSpecialBold = "b";
    std::string cmbSpezialUnderline;
    int chkUml = 0;
    std::string cmbSpecialSmallCaps;
    int chkFussnote = 0;
    std::string cmbFussnoteTag = "note";
    std::string cmbFussnoteNr = "n";
    int chkFussnoteNr = 0;
    int mnuWhitespace = -1;
    int mnuIgnoreEmptyP = 0;
    int chkHyperlinks = 0;
    std::string cmbHyperlinks = "a";
    std::string txtHyperlinkAttribute = "href";
    std::string txtHyperlinkReplace = ".html";
    int chkLists = 0;
    std::string txtListTag = "ol type=\"A\"";
    std::string txtListItem = "li";
    int chkInsertBefore = 0;
    std::string txtTagA = "h1";
    std::string txtTagB = "a";
    std::string txtAt1 = "name";
    std::string txtAt2 = "id";
    int chkAutoIncrement = 1;
    std::string txtAttValue = "anchor";
    int chkMergeTags = 1;

    // Row r, 1-based; throws std::out_of_range outside 1..16.
    StyleRule& row(int r) { return rows.at(static_cast<std::size_t>(r - 1)); }
    const StyleRule& row(int r) const { return rows.at(static_cast<std::size_t>(r - 1)); }

    // The first row (1..16) whose style name equals the argument exactly; 0 when none.
    int FindRuleRow(std::string_view styleName) const;
    // The tag text of that row; "unknown" when none.
    std::string FindTagForStyle(std::string_view styleName) const;
};

// The part of a tag text before its first blank ("ol type=\"A\"" gives "ol").
std::string_view EndName(std::string_view tagText);

}  // namespace tagloom
