// Text from files and paths, made fit for a message line: no control byte, no broken UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tagloom {

// The text with every control byte (below 0x20, 0x7F) and every byte that is not part of a
// well-formed UTF-8 sequence written as \xNN; everything else stays as it is.
std::string PrintableText(std::string_view text);

// The same between double quotes, with a double quote or a backslash inside preceded by a
// backslash: a path so shown keeps its blanks visible and cannot be mistaken for another.
std::string QuotedText(std::string_view text);

}  // namespace tagloom
