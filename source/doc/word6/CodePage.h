// The 8-bit code pages Word 6.0 and Word 95 store text in, and how a file names its code page.
#pragma once

#include <array>
#include <cstdint>

namespace tagloom::doc::word6 {

// Unicode of the bytes 0x80-0xFF of one code page; the lower half is ASCII.
using UpperHalf = std::array<char16_t, 128>;

// The table of a Windows code page (874, 1250-1258) or 10000 (Mac Roman); nullptr for others.
const UpperHalf* CodePageTable(int codePage);

// The ANSI code page of a Windows language id (the FIB's lid): 1250 for Czech, 1251 for
// Russian, ...; 1252 for languages this table does not name. 0 for the East Asian languages,
// whose double-byte code pages this reader does not decode.
int CodePageOfLanguage(std::uint16_t lid);

// The code page of a font's character set (FFN.chs: 204 Russian, 238 Eastern Europe, ...); 0 for
// sets that name none (ANSI, default, symbol, OEM and the double-byte ones).
int CodePageOfCharset(std::uint8_t chs);

inline char16_t DecodeByte(const UpperHalf& table, std::uint8_t byte) {
    return byte < 0x80 ? static_cast<char16_t>(byte) : table[byte - 0x80];
}

}  // namespace tagloom::doc::word6
