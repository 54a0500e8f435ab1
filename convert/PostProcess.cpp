#include "convert/PostProcess.h"

#include <array>
#include <unordered_set>

#include "convert/InlineMarkers.h"
#include "convert/Markers.h"
#include "convert/TextReplace.h"

namespace tagloom {

namespace {

// The marker tokens (kOpen ... kClose) the working text holds. The replacements only ever
// remove tokens, so a token missing here needs no pass over the (possibly large) text.
class MarkerTokens {
public:
    explicit MarkerTokens(const std::string& working) {
        std::size_t found = working.find(markers::kOpen);
        while (found != std::string::npos) {
            const std::size_t end = working.find(markers::kClose, found + 1);
            if (end == std::string::npos) break;
            present_.emplace(working, found, end + 1 - found);
            found = working.find(markers::kOpen, end + 1);
        }
    }
    bool has(std::string_view token) const { return present_.count(std::string(token)) != 0; }

private:
    std::unordered_set<std::string> present_;
};

void replaceToken(std::string& working, std::string& scratch, const MarkerTokens& tokens,
                  std::string_view token, std::string_view replacement) {
    if (tokens.has(token)) ReplaceAll(working, token, replacement, scratch);
}

void layout(std::string& working, std::string& scratch, const std::function<void(int)>& advance) {
    ReplaceAll(working, ">", ">\r\n", scratch);
    advance(1);
    ReplaceAll(working, "<", "\r\n\r\n<", scratch);
    advance(1);
    ReplaceAll(working, "\r\n</", "</", scratch);
    advance(1);
    ReplaceAll(working, ">\r\n\r\n</", "></", scratch);
}

void mergeDoubledMarkers(std::string& working, std::string& scratch, const MarkerTokens& tokens) {
    static constexpr std::array<std::string_view, 8> kMarkers = {
        markers::kItalicStart,    markers::kItalicEnd,      markers::kBoldStart,
        markers::kBoldEnd,        markers::kUnderlineStart, markers::kUnderlineEnd,
        markers::kSmallCapsStart, markers::kSmallCapsEnd};
    for (int pass = 0; pass < 3; ++pass) {
        for (std::string_view marker : kMarkers) {
            if (!tokens.has(marker)) continue;
            ReplaceAll(working, std::string(marker) + std::string(marker), marker, scratch);
        }
    }
}

void replacePair(std::string& working, std::string& scratch, const MarkerTokens& tokens,
                 std::string_view start, std::string_view end, const std::string& tagText) {
    replaceToken(working, scratch, tokens, start, "<" + tagText + ">");
    replaceToken(working, scratch, tokens, end, "</" + std::string(EndName(tagText)) + ">");
}

// An element whose start marker may carry attribute text: start, ">" at spitz, end tag.
void replaceOpenElement(std::string& working, std::string& scratch, const MarkerTokens& tokens,
                        std::string_view start, std::string_view spitz, std::string_view end,
                        const std::string& tagText) {
    replaceToken(working, scratch, tokens, start, "<" + tagText);
    replaceToken(working, scratch, tokens, spitz, ">");
    replaceToken(working, scratch, tokens, end, "</" + std::string(EndName(tagText)) + ">");
}

// Removes every marker token left: from its opening to its closing character.
void dropMarkers(std::string& working, std::string& out) {
    out.clear();
    out.reserve(working.size());
    std::size_t pos = 0;
    for (std::size_t found = working.find(markers::kOpen); found != std::string::npos;
         found = working.find(markers::kOpen, pos)) {
        out.append(working, pos, found - pos);
        const std::size_t end = working.find(markers::kClose, found);
        pos = end == std::string::npos ? working.size() : end + 1;
    }
    out.append(working, pos, std::string::npos);
    working.swap(out);
}

}  // namespace

void InsertBefore(std::string& working, const RuleSet& rules) {
    std::string scratch;
    InsertBefore(working, rules, scratch);
}

void InsertBefore(std::string& working, const RuleSet& rules, std::string& out) {
    const std::string find = "<" + rules.txtTagA;
    std::size_t found = working.find(find);
    // Never before the root element: the output would have two.
    if (found != std::string::npos && found == working.find('<'))
        found = working.find(find, found + find.size());
    if (found == std::string::npos) return;
    out.clear();
    out.reserve(working.size() + working.size() / 4);
    std::size_t pos = 0;
    long long counter = 0;
    const auto attribute = [&rules](const std::string& name, const std::string& value) {
        if (name.empty()) return std::string();
        return " " + name + "='" +
               (rules.chkAutoIncrement == 1 ? EscapedValue(value) : std::string()) + "'";
    };
    const std::string endTag = "</" + std::string(EndName(rules.txtTagB)) + ">";
    while (found != std::string::npos) {
        ++counter;
        const std::string value = rules.txtAttValue + std::to_string(counter);
        out.append(working, pos, found - pos);
        out += "<" + rules.txtTagB + attribute(rules.txtAt1, value) +
               attribute(rules.txtAt2, value) + ">" + endTag + find;
        pos = found + find.size();
        found = working.find(find, pos);
    }
    out.append(working, pos, std::string::npos);
    working.swap(out);
}

void PostProcess(std::string& working, const RuleSet& rules,
                 const std::function<void(int)>& advanceProgress) {
    const auto advance = [&advanceProgress](int steps) {
        if (advanceProgress) advanceProgress(steps);
    };
    const bool laidOut = rules.mnuWhitespace != 0;
    std::string scratch;
    if (laidOut) layout(working, scratch, advance);
    const MarkerTokens tokens(working);
    replaceToken(working, scratch, tokens, markers::kLineBreak,
                 "<" + rules.cmbSpezialLineBreak + "/>");
    advance(laidOut ? 1 : 4);

    if (rules.chkMergeTags == 1) mergeDoubledMarkers(working, scratch, tokens);
    if (rules.chkSpecial == 1) {
        replacePair(working, scratch, tokens, markers::kItalicStart, markers::kItalicEnd,
                    rules.cmbSpecialItalics);
        replacePair(working, scratch, tokens, markers::kBoldStart, markers::kBoldEnd,
                    rules.cmbSpecialBold);
        replacePair(working, scratch, tokens, markers::kUnderlineStart, markers::kUnderlineEnd,
                    rules.cmbSpezialUnderline);
        replacePair(working, scratch, tokens, markers::kSmallCapsStart, markers::kSmallCapsEnd,
                    rules.cmbSpecialSmallCaps);
    }
    if (rules.chkFussnote == 1) {
        replaceOpenElement(working, scratch, tokens, markers::kFootnoteStart,
                           markers::kFootnoteSpitz, markers::kFootnoteEnd, rules.cmbFussnoteTag);
    }
    if (rules.chkHyperlinks == 1) {
        replaceOpenElement(working, scratch, tokens, markers::kLinkStart, markers::kLinkSpitz,
                           markers::kLinkEnd, rules.cmbHyperlinks);
        replaceToken(working, scratch, tokens, markers::kApostrophe, "&apos;");
        replaceToken(working, scratch, tokens, markers::kTab, "&#9;");
    }
    if (rules.chkLists == 1) {
        ReplaceAll(working, "<!--" + std::string(markers::kListStart) + "-->",
                   "<" + rules.txtListTag + ">", scratch);
        ReplaceAll(working, "<!--" + std::string(markers::kListEnd) + "-->",
                   "</" + std::string(EndName(rules.txtListTag)) + ">", scratch);
        const std::string itemStart = "<!--" + std::string(markers::kItemStart) + "-->";
        const std::string itemEnd = "<!--" + std::string(markers::kItemEnd) + "-->";
        if (!rules.txtListItem.empty()) {
            ReplaceAll(working, itemStart, "<" + rules.txtListItem + ">", scratch);
            ReplaceAll(working, itemEnd, "</" + std::string(EndName(rules.txtListItem)) + ">",
                       scratch);
        } else {
            ReplaceAll(working, itemStart, "", scratch);
            ReplaceAll(working, itemEnd, "", scratch);
        }
    }
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        const std::string& child = rules.row(r).childElement;
        replacePair(working, scratch, tokens, markers::childStart(r), markers::childEnd(r), child);
    }
    ReplaceAll(working, "\x01", markers::kObjectComment, scratch);
    // A marker whose option is off has nothing to become: it goes (the run writes none such).
    if (working.find(markers::kOpen) != std::string::npos) dropMarkers(working, scratch);
    if (rules.chkInsertBefore == 1) InsertBefore(working, rules, scratch);
}

}  // namespace tagloom
