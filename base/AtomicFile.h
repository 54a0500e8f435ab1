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

// The file a chain of symbolic links ends at (path itself when it is no link); for a link
// that points nowhere, where the file would be created.
std::filesystem::path FileBehindLinks(const std::filesystem::path& path);

// Writes content to path so that a reader sees the old file or the whole new one, never a
// part, and nothing else is left behind:
// - the content goes into an unnamed file (O_TMPFILE) in the folder of the file itself and
//   gets its name only at the end, so a process killed midway leaves no file at all; where
//   the file system takes no unnamed file, into a hidden named one beside it, which a
//   failure, SIGINT, SIGTERM or SIGHUP removes (TAGLOOM_NO_O_TMPFILE=1 takes this way);
// - a symbolic link stays a link: the file it points to gets the content;
// - a replaced file keeps its permission bits, and its owner and group when root writes it;
// - a directory, FIFO, socket or device, and a file the user may not write, are refused;
//   a folder that takes no new file is named.
// Throws FileWriteError naming the file and the reason.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace tagloom
