// Reading a whole file into memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tagloom {

// Why a file could not be read, in words that follow the file's name: "does not exist",
// "is a directory, not a file", "cannot be read: Permission denied", ...
class FileReadError : public std::runtime_error {
public:
    explicit FileReadError(const std::string& reason) : std::runtime_error(reason) {}
    std::string reason() const { return what(); }
};

inline constexpr std::uintmax_t kNoSizeLimit = UINTMAX_MAX;

// The content of a regular file, read in one go. A file larger than maxSize bytes (also one
// that grows past it while being read) is refused with "is larger than <limit words>".
// Throws FileReadError.
std::string ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize = kNoSizeLimit,
                          const std::string& limitWords = "");
std::vector<std::uint8_t> ReadWholeFileBytes(const std::filesystem::path& path,
                                             std::uintmax_t maxSize = kNoSizeLimit,
                                             const std::string& limitWords = "");

}  // namespace tagloom
