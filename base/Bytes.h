// Little-endian reads from byte spans, for the binary structures the readers take apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tagloom {

// Callers check pos + width against the span first; these do no checking of their own.
inline std::uint16_t ReadU16(std::span<const std::uint8_t> bytes, std::size_t pos) {
    return static_cast<std::uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
}
inline std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t pos) {
    return static_cast<std::uint32_t>(bytes[pos]) |
           (static_cast<std::uint32_t>(bytes[pos + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[pos + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[pos + 3]) << 24);
}
inline std::int32_t ReadI32(std::span<const std::uint8_t> bytes, std::size_t pos) {
    return static_cast<std::int32_t>(ReadU32(bytes, pos));
}

// True when [offset, offset + length) lies inside a range of size bytes, without overflow.
inline bool FitsIn(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace tagloom
