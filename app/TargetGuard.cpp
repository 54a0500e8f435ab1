#include "app/TargetGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/AtomicFile.h"
#include "base/MessageText.h"

namespace tagloom {

namespace fs = std::filesystem;

namespace {

std::string kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "of another kind";
}

}  // namespace

std::string TargetRefusal(const std::string& target, const std::vector<RunInput>& inputs) {
    if (target == kStandardOutputTarget) return {};
    const std::string shown = "the target " + QuotedText(target);
    if (target.empty()) return "no target file is given";

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        for (const RunInput& input : inputs) {
            struct stat other {};
            if (input.path.empty() || ::stat(input.path.c_str(), &other) != 0) continue;
            if (other.st_dev == info.st_dev && other.st_ino == info.st_ino) {
                return shown + " is " + input.role + " " + QuotedText(input.path) +
                       ": it would be overwritten; choose another target";
            }
        }
        if (S_ISDIR(info.st_mode)) return shown + " is a directory";
        if (!S_ISREG(info.st_mode)) {
            return shown + " is not a regular file (it is " + kindOf(info.st_mode) + ")";
        }
        if (::access(target.c_str(), W_OK) != 0) {
            return shown + " cannot be replaced: " + std::strerror(errno);
        }
    } else if (errno != ENOENT) {
        return shown + " cannot be used: " + std::strerror(errno);
    }

    // The new content is written beside the file itself (through a symbolic link, beside
    // the file it points to) and then given its name: that folder must take a new file.
    fs::path folder = FileBehindLinks(target).parent_path();
    if (folder.empty()) folder = ".";
    struct stat folderInfo {};
    if (::stat(folder.c_str(), &folderInfo) != 0) {
        return "the folder " + QuotedText(folder.string()) + " of " + shown +
               " cannot be used: " + std::strerror(errno);
    }
    if (!S_ISDIR(folderInfo.st_mode)) {
        return "the folder " + QuotedText(folder.string()) + " of " + shown + " is not a directory";
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "the folder " + QuotedText(folder.string()) + " of " + shown +
               " does not take new files: " + std::strerror(errno);
    }
    return {};
}

}  // namespace tagloom
