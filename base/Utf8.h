// UTF-8 helpers shared by the readers and the converter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tagloom::utf8 {

// Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF give U+FFFD.
void Append(std::string& out, char32_t codePoint);

// Decodes the code point at pos and advances pos; a malformed sequence gives U+FFFD
// and advances by one byte.
char32_t Next(std::string_view text, std::size_t& pos);

// Decodes the well-formed sequence at pos (shortest form, no surrogates, at most U+10FFFF)
// and advances pos; nullopt leaves pos where it was.
std::optional<char32_t> NextValid(std::string_view text, std::size_t& pos);

// Number of code points.
std::int64_t Length(std::string_view text);

// Replaces malformed sequences by U+FFFD.
std::string Sanitize(std::string_view text);

// Byte offset of the code point with the given index (text size when past the end).
std::size_t OffsetOf(std::string_view text, std::int64_t codePointIndex);

// A copy with the ASCII letters in lower case; other characters stay.
std::string LowerAscii(std::string_view text);

std::string FromUtf16(std::u16string_view text);
std::string FromCodePoints(std::u32string_view text);
std::u32string ToCodePoints(std::string_view text);

}  // namespace tagloom::utf8
