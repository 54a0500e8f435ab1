// Hard formats, footnotes and hyperlinks of a paragraph as inline markers in its text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/RuleSet.h"
#include "source/WordDocument.h"

namespace tagloom {

namespace markers {
// An apostrophe or a tab inside a link address: the address stands in "href='…'", which the
// saved form does not escape; the post-processing turns these tokens into "&apos;" and "&#9;".
inline constexpr std::string_view kApostrophe =
    "\x0E"
    "apos\x0F";
inline constexpr std::string_view kTab =
    "\x0E"
    "tab\x0F";
// The dashes of a link address, which the text clean-up would make hyphens; the
// post-processing puts them back, so that the address stays as the document gives it.
inline constexpr std::string_view kEnDash =
    "\x0E"
    "ndash\x0F";
inline constexpr std::string_view kEmDash =
    "\x0E"
    "mdash\x0F";
}  // namespace markers

// What the marking stage writes.
enum class InlineOutput : std::uint8_t {
    Markers,    // element text: markers that the post-processing turns into tags
    PlainText,  // an attribute value: no markers, a link's display text, no footnote
    Beside,     // what a value cannot hold: the links (with their text) and the footnotes alone
};

// The marker writer under MarkInlineFormats: rebuilds the paragraph's raw text with the markers of
// the formats, footnotes and hyperlinks that the options ask for. Runs only when one of them is on;
// asks the document only for what an option needs (format runs only when some format has a tag).
//
// Offsets are code points of rawText, which is the paragraph's text; the mark is offset
// rawText length. The markers always nest:
// - a format run starts in front of its first character and ends in front of the first
//   character without the format (for underline: only single starts a run, only none ends it);
//   a run still on at the mark ends behind the text;
// - runs of different formats that overlap are closed and reopened so that the tags nest;
//   where several start at one place the one that ends last opens first;
// - a hyperlink stands around its own characters, which keep their formats; a run that crosses
//   a link's edge is cut there, a run that holds a whole link stays around it;
// - a footnote replaces its reference mark, inside a link too;
// - a format element is never empty: a run over nothing that stays in the text (only the mark,
//   only optional hyphens, which the clean-up drops anyway) is not written.
// A format has at most one run open at a time, so no marker is ever doubled: merging doubled
// markers (chkMergeTags) finds nothing to merge in what this writes.
std::string WriteInlineMarkers(const WordDocument& document, std::int64_t paragraph,
                               const RuleSet& rules, std::string_view rawText,
                               InlineOutput output = InlineOutput::Markers);

}  // namespace tagloom
