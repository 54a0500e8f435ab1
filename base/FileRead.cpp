/*
 * Reads a whole regular file into a string or a byte vector, both through one template. A missing
 * file, a non-regular file, an unreadable file or one larger than maxSize is refused with a
 * FileReadError. Its message gives only the reason, and limitWords supplies the wording of the
 * size limit.
 */
#include "base/FileRead.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tagloom {

namespace {

template <class Buffer>
Buffer readInto(const std::filesystem::path& path, std::uintmax_t maxSize,
                const std::string& limitWords) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // The type is checked before the error code, so a missing file gets its own message instead of
    // the generic one.
    if (status.type() == fs::file_type::not_found) throw FileReadError("does not exist");
    if (error) throw FileReadError("cannot be read: " + error.message());
    if (fs::is_directory(status)) throw FileReadError("is a directory, not a file");
    if (!fs::is_regular_file(status)) throw FileReadError("is not a regular file");
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) throw FileReadError("cannot be read: " + error.message());
    const std::string tooLarge = "is larger than " + limitWords;
    if (size > maxSize) throw FileReadError(tooLarge);

    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) throw FileReadError(std::string("cannot be read: ") + std::strerror(errno));
    // The size may change while we read; never take more than the limit.
    Buffer content(static_cast<std::size_t>(size), 0);
    std::size_t got = std::fread(content.data(), 1, content.size(), file.get());
    if (got == content.size()) {
        char more[65536];
        while (const std::size_t n = std::fread(more, 1, sizeof more, file.get())) {
            // A file that has grown past maxSize while being read is refused instead of being cut
            // off.
            if (content.size() + n > maxSize) throw FileReadError(tooLarge);
            content.insert(content.end(), more, more + n);
        }
        got = content.size();
    }
    // After a short read, ferror tells a read failure apart from a plain end of file.
    if (std::ferror(file.get()) != 0) {
        throw FileReadError(std::string("cannot be read: ") + std::strerror(errno));
    }
    content.resize(got);
    return content;
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxSize,
                          const std::string& limitWords) {
    return readInto<std::string>(path, maxSize, limitWords);
}

std::vector<std::uint8_t> ReadWholeFileBytes(const std::filesystem::path& path,
                                             std::uintmax_t maxSize,
                                             const std::string& limitWords) {
    return readInto<std::vector<std::uint8_t>>(path, maxSize, limitWords);
}

}  // namespace tagloom
