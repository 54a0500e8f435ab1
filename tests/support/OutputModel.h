// What a converted document must read once parsed: its text with the formats of each character,
// dynamic attribute values, and the numbers of footnote, link and list-item elements. Format,
// footnote, link and item tags are told apart by their names: b, i, u, sc, fnote, hlink, item.
#pragma once

#include <algorithm>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "convert/Conversion.h"

namespace tagloom::testing::model {

// Text as parsed, with the formats around each character (bits of kFormatBits).
struct MarkedText {
    std::u32string text;
    std::vector<std::uint8_t> formats;

    void append(char32_t c, std::uint8_t format) {
        text.push_back(c);
        formats.push_back(format);
    }
    friend bool operator==(const MarkedText&, const MarkedText&) = default;
};

// The format tags have names of their own: b, i, u and sc.
inline const std::vector<std::pair<std::string, std::uint8_t>> kFormatBits = {
    {"b", 1}, {"i", 2}, {"u", 4}, {"sc", 8}};

// The formats of each character: a run goes from a character with the format (underline:
// single) to the first one without it (underline: none).
inline std::vector<std::uint8_t> CharacterFormats(const WordDocument& document,
                                                  std::int64_t paragraph, const RuleSet& rules,
                                                  std::size_t length) {
    std::vector<std::uint8_t> formats(length, 0);
    if (rules.chkSpecial != 1) return formats;
    const std::uint8_t wanted =
        (rules.cmbSpecialBold.empty() ? 0 : 1) | (rules.cmbSpecialItalics.empty() ? 0 : 2) |
        (rules.cmbSpezialUnderline.empty() ? 0 : 4) | (rules.cmbSpecialSmallCaps.empty() ? 0 : 8);
    bool underlined = false;
    for (const FormatRun& run : document.formatRuns(paragraph)) {
        for (std::int64_t k = run.start; k < run.start + run.length && k < std::ssize(formats);
             ++k) {
            const CharFormat& f = run.format;
            underlined =
                f.underline == UnderlineSingle || (underlined && f.underline != UnderlineNone);
            formats[static_cast<std::size_t>(k)] =
                wanted & ((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (underlined ? 4 : 0) |
                          (f.smallCaps ? 8 : 0));
        }
    }
    return formats;
}

// The clean-up as the parsed output shows it: dashes as hyphens, optional hyphens gone, line
// breaks as elements (blanks in a value or without a line-break tag), forbidden characters blank.
inline MarkedText CleanedUp(const MarkedText& text, const RuleSet& rules, bool plain) {
    MarkedText out;
    for (std::size_t k = 0; k < text.text.size(); ++k) {
        const char32_t c = text.text[k];
        const std::uint8_t format = text.formats[k];
        if (c == 0x2013 || c == 0x2014) {
            out.append(U'-', format);
        } else if (c == 0x1F) {
        } else if (c == 0x0B) {
            if (plain || rules.cmbSpezialLineBreak.empty()) out.append(U' ', format);
        } else if (c == 0x01) {
            if (plain) out.append(U' ', format);
        } else if (c < 0x20 && c != '\t') {
            out.append(U' ', format);
        } else if (c == 0xFFFE || c == 0xFFFF) {
            out.append(U' ', format);
        } else {
            out.append(c, format);
        }
    }
    return out;
}

// What a paragraph's element text reads once parsed (or, plain, its dynamic attribute value):
// a link's own characters with their formats, a footnote's text in place of its reference
// with the reference's formats (no note in a value, no reference mark with footnotes off).
inline MarkedText ExpectedText(const WordDocument& document, std::int64_t paragraph,
                               const RuleSet& rules, bool plain) {
    const std::u32string raw = utf8::ToCodePoints(document.paragraphText(paragraph));
    const std::vector<std::uint8_t> formats =
        plain ? std::vector<std::uint8_t>(raw.size(), 0)
              : CharacterFormats(document, paragraph, rules, raw.size());
    const auto footnotes = document.footnotes(paragraph);
    MarkedText text;
    const auto insert = [&](const std::string& inserted, std::uint8_t format) {
        for (char32_t c : utf8::ToCodePoints(inserted)) text.append(c == '\r' ? U' ' : c, format);
    };
    for (std::size_t p = 0; p < raw.size(); ++p) {
        const auto at = static_cast<std::int64_t>(p);
        auto note = std::find_if(footnotes.begin(), footnotes.end(),
                                 [&](auto& n) { return n.offset == at; });
        if (note != footnotes.end()) {
            if (rules.chkFussnote == 1 && !plain) insert(note->text, formats[p]);
        } else {
            text.append(raw[p], formats[p]);
        }
    }
    return CleanedUp(text, rules, plain);
}

// What stands inside the element of a paragraph whose text went into an attribute: the links'
// own characters and the footnotes' texts, in order and unformatted.
inline MarkedText ExpectedNotesBeside(const WordDocument& document, std::int64_t paragraph,
                                      const RuleSet& rules) {
    MarkedText text;
    const bool notes = rules.chkFussnote == 1;
    const bool links = rules.chkHyperlinks == 1;
    if (!notes && !links) return text;
    const std::u32string raw = utf8::ToCodePoints(document.paragraphText(paragraph));
    const auto footnotes = document.footnotes(paragraph);
    const auto hyperlinks = document.hyperlinks(paragraph);
    for (std::size_t p = 0; p < raw.size(); ++p) {
        const auto at = static_cast<std::int64_t>(p);
        const auto note = std::find_if(footnotes.begin(), footnotes.end(),
                                       [&](auto& n) { return n.offset == at; });
        const bool inLink =
            links && std::any_of(hyperlinks.begin(), hyperlinks.end(),
                                 [&](auto& l) { return l.start <= at && at < l.start + l.length; });
        if (note != footnotes.end()) {
            if (!notes) continue;
            for (char32_t c : utf8::ToCodePoints(note->text)) text.append(c == '\r' ? U' ' : c, 0);
        } else if (inLink) {
            text.append(raw[p], 0);
        }
    }
    return CleanedUp(text, rules, false);
}

// A link's address as the output gives it (without a ".doc" replacement): as in the document,
// with the characters XML cannot carry as blanks.
inline std::string ExpectedAddress(const std::string& address) {
    std::u32string out;
    for (char32_t c : utf8::ToCodePoints(address))
        out.push_back((c < 0x20 && c != '\t') || c == 0xFFFE || c == 0xFFFF ? U' ' : c);
    return utf8::FromCodePoints(out);
}

struct Expected {
    MarkedText text;
    std::vector<std::string> titles;     // dynamic attribute values in document order
    std::vector<std::string> addresses;  // link addresses in document order
    int footnotes = 0, links = 0, items = 0;
};

inline Expected ExpectedOutput(const ConversionInput& input) {
    const RuleSet& rules = input.rules;
    const WordDocument& document = *input.document;
    Expected expected;
    for (std::int64_t i = 1; i <= input.paragraphCount; ++i) {
        const StyleRule& row = rules.row(rules.FindRuleRow(document.paragraphStyle(i)));
        if (rules.chkLists == 1 && document.listInfo(i).inList()) ++expected.items;
        const auto add = [&expected](const MarkedText& text) {
            expected.text.text += text.text;
            expected.text.formats.insert(expected.text.formats.end(), text.formats.begin(),
                                         text.formats.end());
        };
        const auto addLinks = [&] {
            if (rules.chkHyperlinks != 1) return;
            expected.links += static_cast<int>(document.hyperlinks(i).size());
            for (const HyperlinkSpan& link : document.hyperlinks(i))
                expected.addresses.push_back(ExpectedAddress(link.address));
        };
        if (row.slot(1).isDynamic()) {
            expected.titles.push_back(
                utf8::FromCodePoints(ExpectedText(document, i, rules, true).text));
            add(ExpectedNotesBeside(document, i, rules));
            if (rules.chkFussnote == 1)
                expected.footnotes += static_cast<int>(document.footnotes(i).size());
            addLinks();
            continue;
        }
        if (row.ignoreText == 1) continue;
        const std::string marked = MarkInlineFormats(input, i, document.paragraphText(i));
        if (row.childElement.empty() && rules.mnuIgnoreEmptyP != 0 &&
            (marked.empty() || marked == " "))
            continue;
        add(ExpectedText(document, i, rules, false));
        if (rules.chkFussnote == 1)
            expected.footnotes += static_cast<int>(document.footnotes(i).size());
        addLinks();
    }
    return expected;
}

struct Found {
    std::string addressName;  // the link address attribute
    MarkedText text;
    std::vector<std::string> titles;
    std::vector<std::string> addresses;
    int footnotes = 0, links = 0, items = 0;

    void walk(const pugi::xml_node& node, std::uint8_t formats = 0) {
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_pcdata) {
                for (char32_t c : utf8::ToCodePoints(child.value())) {
                    if (c != '\n') text.append(c, formats);  // not the layout's line ends
                }
            } else if (child.type() == pugi::node_element) {
                const std::string name = child.name();
                footnotes += name == "fnote";
                links += name == "hlink";
                if (name == "hlink" && !addressName.empty())
                    addresses.push_back(child.attribute(addressName.c_str()).value());
                items += name == "item";
                std::uint8_t inner = formats;
                for (const auto& [tag, bit] : kFormatBits) {
                    if (name == tag) inner |= bit;
                }
                if (pugi::xml_attribute title = child.attribute("title"))
                    titles.push_back(title.value());
                walk(child, inner);
            }
        }
    }
};

inline std::string Describe(const MarkedText& marked) {
    std::string out = utf8::FromCodePoints(marked.text) + "\n          ";
    for (std::uint8_t f : marked.formats) out.push_back(static_cast<char>('0' + f));
    return out;
}

}  // namespace tagloom::testing::model
