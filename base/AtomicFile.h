// Writing a file so that it is either complete or untouched.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tagloom {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes content to a temporary file beside path, flushes it and renames it over path, so a
// reader never sees half a file and a failure leaves an earlier file as it was. A new file
// gets the usual permissions; an existing file keeps its own.
// Throws FileWriteError naming the file and the reason.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace tagloom
