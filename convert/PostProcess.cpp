#include "convert/PostProcess.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "base/ByteScan.h"
#include "convert/InlineMarkers.h"
#include "convert/Layout.h"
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

// Whether every marker delimiter in the text belongs to a whole token: an opening one, a name
// without delimiters, a closing one.
bool wellFormedTokens(const std::string& working) {
    const char* text = working.data();
    const std::size_t size = working.size();
    std::size_t pos = 0;
    while (pos < size) {
        const void* open = std::memchr(text + pos, markers::kOpen, size - pos);
        const std::size_t openAt = open ? static_cast<const char*>(open) - text : size;
        if (std::memchr(text + pos, markers::kClose, openAt - pos)) return false;
        if (openAt == size) return true;
        const void* close = std::memchr(text + openAt + 1, markers::kClose, size - openAt - 1);
        if (!close) return false;
        const std::size_t closeAt = static_cast<const char*>(close) - text;
        if (std::memchr(text + openAt + 1, markers::kOpen, closeAt - openAt - 1)) return false;
        pos = closeAt + 1;
    }
    return true;
}

// What each marker token becomes, as replaceMarkersInTurn gives it; a token not named here
// is dropped.
class TokenTable {
public:
    explicit TokenTable(const RuleSet& rules) {
        add(markers::kLineBreak, "<" + rules.cmbSpezialLineBreak + "/>");
        if (rules.chkSpecial == 1) {
            addPair(markers::kItalicStart, markers::kItalicEnd, rules.cmbSpecialItalics);
            addPair(markers::kBoldStart, markers::kBoldEnd, rules.cmbSpecialBold);
            addPair(markers::kUnderlineStart, markers::kUnderlineEnd, rules.cmbSpezialUnderline);
            addPair(markers::kSmallCapsStart, markers::kSmallCapsEnd, rules.cmbSpecialSmallCaps);
        }
        if (rules.chkFussnote == 1) {
            addOpen(markers::kFootnoteStart, markers::kFootnoteSpitz, markers::kFootnoteEnd,
                    rules.cmbFussnoteTag);
        }
        if (rules.chkHyperlinks == 1) {
            addOpen(markers::kLinkStart, markers::kLinkSpitz, markers::kLinkEnd,
                    rules.cmbHyperlinks);
            add(markers::kApostrophe, "&apos;");
            add(markers::kTab, "&#9;");
            add(markers::kEnDash, "\xE2\x80\x93");
            add(markers::kEmDash, "\xE2\x80\x94");
        }
        for (int r = 1; r <= RuleSet::kRows; ++r) {
            const std::string& child = rules.row(r).childElement;
            addPair(markers::ChildStart(r), markers::ChildEnd(r), child);
        }
    }

    // Whether the one pass gives what the replacements in turn give: no replacement holds a
    // delimiter (a token of its own), code 1, or a '!' (a list comment in the making).
    bool fitsOnePass() const { return fits_; }

    // Null for a token that is dropped.
    const std::string* find(std::string_view token) const {
        const auto found = table_.find(token);
        return found == table_.end() ? nullptr : &found->second;
    }

private:
    void add(std::string_view token, std::string replacement) {
        if (replacement.find_first_of("\x0E\x0F\x01!") != std::string::npos) fits_ = false;
        // The first replacement of a token wins, as with the replacements in turn.
        keys_.emplace_back(token);
        if (!table_.emplace(keys_.back(), std::move(replacement)).second) keys_.pop_back();
    }
    void addPair(std::string_view start, std::string_view end, const std::string& tagText) {
        add(start, "<" + tagText + ">");
        add(end, "</" + std::string(EndName(tagText)) + ">");
    }
    void addOpen(std::string_view start, std::string_view spitz, std::string_view end,
                 const std::string& tagText) {
        add(start, "<" + tagText);
        add(spitz, ">");
        add(end, "</" + std::string(EndName(tagText)) + ">");
    }

    std::deque<std::string> keys_;
    std::unordered_map<std::string_view, std::string> table_;
    bool fits_ = true;
};

bool isFormatToken(std::string_view token) {
    return token == markers::kItalicStart || token == markers::kItalicEnd ||
           token == markers::kBoldStart || token == markers::kBoldEnd ||
           token == markers::kUnderlineStart || token == markers::kUnderlineEnd ||
           token == markers::kSmallCapsStart || token == markers::kSmallCapsEnd;
}

// Every marker token replaced in one pass over well-formed tokens. Merging doubled format
// markers three times over, as mergeDoubledMarkers does, leaves of n equal ones in a row
// n / 8 (rounded up).
void replaceMarkersAtOnce(std::string& working, std::string& out, const TokenTable& table,
                          bool merge) {
    const char* text = working.data();
    const std::size_t size = working.size();
    const void* first = std::memchr(text, markers::kOpen, size);
    if (!first) return;
    out.clear();
    out.reserve(size + size / 8);
    std::size_t pos = 0;
    for (const void* open = first; open;
         open = pos < size ? std::memchr(text + pos, markers::kOpen, size - pos) : nullptr) {
        const std::size_t openAt = static_cast<const char*>(open) - text;
        out.append(text + pos, openAt - pos);
        const char* close =
            static_cast<const char*>(std::memchr(text + openAt, markers::kClose, size - openAt));
        const std::string_view token(text + openAt, close + 1 - (text + openAt));
        pos = openAt + token.size();
        std::size_t repeats = 1;
        if (merge && isFormatToken(token)) {
            while (working.compare(pos, token.size(), token) == 0) {
                pos += token.size();
                ++repeats;
            }
            repeats = (repeats + 7) / 8;
        }
        if (const std::string* replacement = table.find(token)) {
            for (std::size_t k = 0; k < repeats; ++k) out += *replacement;
        }
    }
    out.append(text + pos, size - pos);
    working.swap(out);
}

// The lists' comments into tags (or nothing, without an item tag).
void replaceListComments(std::string& working, std::string& scratch, const RuleSet& rules) {
    // Comments in the saved tree are the lists' alone: without one, four searches are saved.
    if (!::memmem(working.data(), working.size(), "<!--", 4)) return;
    ReplaceAll(working, "<!--" + std::string(markers::kListStart) + "-->",
               "<" + rules.txtListTag + ">", scratch);
    ReplaceAll(working, "<!--" + std::string(markers::kListEnd) + "-->",
               "</" + std::string(EndName(rules.txtListTag)) + ">", scratch);
    const std::string itemStart = "<!--" + std::string(markers::kItemStart) + "-->";
    const std::string itemEnd = "<!--" + std::string(markers::kItemEnd) + "-->";
    if (!rules.txtListItem.empty()) {
        ReplaceAll(working, itemStart, "<" + rules.txtListItem + ">", scratch);
        ReplaceAll(working, itemEnd, "</" + std::string(EndName(rules.txtListItem)) + ">", scratch);
    } else {
        ReplaceAll(working, itemStart, "", scratch);
        ReplaceAll(working, itemEnd, "", scratch);
    }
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

namespace {

// The markers replaced one kind after the other, for text whose tokens one pass cannot take.
void replaceMarkersInTurn(std::string& working, std::string& scratch, const RuleSet& rules,
                          const std::function<void(int)>& advance, bool laidOut) {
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
        replaceToken(working, scratch, tokens, markers::kEnDash, "\xE2\x80\x93");
        replaceToken(working, scratch, tokens, markers::kEmDash, "\xE2\x80\x94");
    }
    if (rules.chkLists == 1) replaceListComments(working, scratch, rules);
    for (int r = 1; r <= RuleSet::kRows; ++r) {
        const std::string& child = rules.row(r).childElement;
        replacePair(working, scratch, tokens, markers::ChildStart(r), markers::ChildEnd(r), child);
    }
    ReplaceAll(working, "\x01", markers::kObjectComment, scratch);
    // A marker whose option is off has nothing to become: it goes (the run writes none such).
    if (working.find(markers::kOpen) != std::string::npos) dropMarkers(working, scratch);
}

}  // namespace

void PostProcess(std::string& working, const RuleSet& rules,
                 const std::function<void(int)>& advanceProgress, bool laidOutAlready) {
    const auto advance = [&advanceProgress](int steps) {
        if (advanceProgress) advanceProgress(steps);
    };
    const bool laidOut = rules.mnuWhitespace != 0;
    std::string scratch;
    if (laidOut) {
        if (!laidOutAlready) LayOut(working, scratch);
        for (int step = 0; step < 3; ++step) advance(1);
    }
    // Most texts hold neither a marker nor an object: one look for their bytes spares the
    // passes that would search for each.
    const auto markerByte = [](unsigned char c) {
        return c == markers::kOpen || c == markers::kClose || c == '\x01';
    };
    const auto mayHoldMarkerByte = [](std::uint64_t word) {
        return WordHasByte(word, markers::kOpen) || WordHasByte(word, markers::kClose) ||
               WordHasByte(word, 0x01);
    };
    const TokenTable table(rules);
    if (FindFirstByte(working, 0, mayHoldMarkerByte, markerByte) == working.size()) {
        advance(laidOut ? 1 : 4);
        if (rules.chkLists == 1) replaceListComments(working, scratch, rules);
    } else if (!table.fitsOnePass() || !wellFormedTokens(working)) {
        replaceMarkersInTurn(working, scratch, rules, advance, laidOut);
    } else {
        // Tokens do not nest or overlap and no replacement makes new ones: one pass gives
        // what the replacements in turn give. Lists' comments hold no token, and no
        // replacement makes one (a list comment starts with "<!"), so they may follow.
        replaceMarkersAtOnce(working, scratch, table, rules.chkMergeTags == 1);
        advance(laidOut ? 1 : 4);
        if (rules.chkLists == 1) replaceListComments(working, scratch, rules);
        ReplaceAll(working, "\x01", markers::kObjectComment, scratch);
    }
    if (rules.chkInsertBefore == 1) InsertBefore(working, rules, scratch);
}

}  // namespace tagloom
