// Paragraphs with formats, footnotes and links built in code, and a short form for markers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/InlineMarkers.h"
#include "convert/Markers.h"
#include "convert/TextReplace.h"
#include "source/StoredDocument.h"

namespace tagloom::testing {

inline constexpr CharFormat kBold{.bold = true};
inline constexpr CharFormat kItalic{.italic = true};
inline constexpr CharFormat kBoldItalic{.bold = true, .italic = true};
inline constexpr CharFormat kSmallCaps{.smallCaps = true};
inline constexpr CharFormat kSingle{.underline = UnderlineSingle};
inline constexpr CharFormat kDouble{.underline = UnderlineDouble};

// Expected texts name the markers briefly: [b] [/b], [i] [/i], [ul] [/ul], [sc] [/sc];
// a footnote [fn] attributes [>fn] text [/fn]; a link [a] attributes [>a] text [/a];
// ['], [tab], [ndash] and [mdash] the apostrophe, tab and dash tokens of addresses.
inline std::string ExpandMarkers(std::string text) {
    const std::pair<std::string_view, std::string_view> names[] = {
        {"[b]", markers::kBoldStart},       {"[/b]", markers::kBoldEnd},
        {"[i]", markers::kItalicStart},     {"[/i]", markers::kItalicEnd},
        {"[ul]", markers::kUnderlineStart}, {"[/ul]", markers::kUnderlineEnd},
        {"[sc]", markers::kSmallCapsStart}, {"[/sc]", markers::kSmallCapsEnd},
        {"[fn]", markers::kFootnoteStart},  {"[>fn]", markers::kFootnoteSpitz},
        {"[/fn]", markers::kFootnoteEnd},   {"[a]", markers::kLinkStart},
        {"[>a]", markers::kLinkSpitz},      {"[/a]", markers::kLinkEnd},
        {"[']", markers::kApostrophe},      {"[tab]", markers::kTab},
        {"[ndash]", markers::kEnDash},      {"[mdash]", markers::kEmDash},
    };
    for (const auto& [brief, marker] : names) ReplaceAll(text, brief, marker);
    return text;
}

// Rules with every marking option on and a tag for each of the four formats.
inline RuleSet MarkingRules() {
    RuleSet rules;
    rules.chkSpecial = 1;
    rules.chkFussnote = 1;
    rules.chkHyperlinks = 1;
    rules.cmbSpezialUnderline = "u";
    rules.cmbSpecialSmallCaps = "span class='sc'";
    return rules;
}

inline std::shared_ptr<StoredDocument> DocumentWith(std::vector<ParagraphData> paragraphs) {
    auto document = std::make_shared<StoredDocument>();
    for (ParagraphData& p : paragraphs) {
        if (p.style.empty()) p.style = "P";
        document->appendParagraph(std::move(p));
    }
    return document;
}

// One long paragraph of 100,000 characters (an "é" every 50), a format change every few
// characters, a footnote every 1,000 characters and a link every 700.
inline ParagraphData LongParagraph() {
    constexpr int kLength = 100000;
    ParagraphData p;
    p.style = "P";
    for (int i = 0; i < kLength; ++i) p.text += i % 50 == 0 ? "\xC3\xA9" : i % 7 == 0 ? " " : "x";
    const CharFormat formats[] = {{}, kBold, kBoldItalic, kItalic, kSingle, kSmallCaps};
    for (int start = 0, n = 0; start <= kLength; start += 3 + n % 4, ++n)
        p.runs.push_back({start, 3 + n % 4, formats[n % 6]});
    for (int offset = 500; offset < kLength; offset += 1000)
        p.footnotes.push_back({offset, "note", offset / 1000 + 1});
    for (int start = 300; start + 10 < kLength; start += 700)
        p.hyperlinks.push_back({start, 10, "page.doc", "link"});
    return p;
}

}  // namespace tagloom::testing
