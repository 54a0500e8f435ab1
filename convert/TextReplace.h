// Plain text replacement, one left-to-right pass: the inserted text is not searched again.
#pragma once

#include <string>
#include <string_view>

namespace tagloom {

// Replaces every occurrence of from (not empty) in text by to.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
// The same, building the result in scratch and swapping: a series of passes over a large text
// reuses two buffers instead of allocating (and faulting in) a new one each time.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to,
                std::string& scratch);

// The text as an attribute value in either kind of quotes (AppendXmlEscaped for single quotes,
// which escapes both).
std::string EscapedValue(std::string_view text);

// N(x): the number in decimal with one leading blank for non-negative numbers (7 gives " 7").
std::string NumberWithBlank(long long value);

}  // namespace tagloom
