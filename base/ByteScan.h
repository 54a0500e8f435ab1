// Scanning text eight bytes at a time, for the passes over a whole document's text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tagloom {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = kEveryByte << 7;

inline std::uint64_t LoadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether any of the eight bytes of word is c.
inline bool WordHasByte(std::uint64_t word, unsigned char c) {
    const std::uint64_t x = word ^ (kEveryByte * c);
    return ((x - kEveryByte) & ~x & kHighBits) != 0;
}

// Whether any of the eight bytes of word is below limit (at most 128).
inline bool WordHasByteBelow(std::uint64_t word, unsigned char limit) {
    return ((word - kEveryByte * limit) & ~word & kHighBits) != 0;
}

// Whether any of the eight bytes of word is 0x80 or above.
inline bool WordHasHighByte(std::uint64_t word) {
    return (word & kHighBits) != 0;
}

// The first position from pos on whose byte stops(byte) accepts, or text.size(). Whole words of
// which mayStop(word) says that none of their bytes stops are skipped at once.
template <class MayStop, class Stops>
std::size_t FindFirstByte(std::string_view text, std::size_t pos, MayStop mayStop, Stops stops) {
    const char* data = text.data();
    const std::size_t size = text.size();
    while (pos < size) {
        while (size - pos >= 8 && !mayStop(LoadWord(data + pos))) pos += 8;
        for (const std::size_t end = std::min(size, pos + 8); pos < end; ++pos) {
            if (stops(static_cast<unsigned char>(data[pos]))) return pos;
        }
    }
    return size;
}

}  // namespace tagloom
