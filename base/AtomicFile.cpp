#include "base/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>

namespace tagloom {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& path, const std::string& what) {
    throw FileWriteError("cannot write \"" + path.string() + "\": " + what);
}

[[noreturn]] void failErrno(const fs::path& path, int error) {
    fail(path, std::strerror(error));
}

// ---- The named temporary and the signals that must not leave it behind ---------------------

// The temporary file's name while one exists; a signal handler reads it, so it is a plain
// array written before the pointer is published.
char pendingName[PATH_MAX + 1];
std::atomic<const char*> pending{nullptr};
std::mutex pendingLock;  // one named temporary at a time

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the temporary, then lets the signal do what it would have done.
void removePendingAndResignal(int signal) {
    if (const char* name = pending.load()) ::unlink(name);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// While it lives, SIGINT, SIGTERM and SIGHUP remove the named temporary before they end the
// process; signals the process ignores stay ignored, and its own handlers come back after.
class PendingTemporary {
public:
    explicit PendingTemporary(const std::string& name) : hold_(pendingLock) {
        std::strncpy(pendingName, name.c_str(), PATH_MAX);
        pending.store(pendingName);
        for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
            struct sigaction handler {};
            handler.sa_handler = removePendingAndResignal;
            ::sigemptyset(&handler.sa_mask);
            ::sigaction(kCleanupSignals[i], nullptr, &previous_[i]);
            if (previous_[i].sa_handler != SIG_IGN) {
                ::sigaction(kCleanupSignals[i], &handler, nullptr);
            }
        }
    }
    ~PendingTemporary() {
        for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
            ::sigaction(kCleanupSignals[i], &previous_[i], nullptr);
        }
        pending.store(nullptr);
    }
    // The name is gone (renamed or removed): a signal has nothing left to remove.
    void release() { pending.store(nullptr); }

private:
    std::lock_guard<std::mutex> hold_;
    struct sigaction previous_[std::size(kCleanupSignals)]{};
};

// Holds SIGINT, SIGTERM and SIGHUP back until release() or the end of the scope.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t blocked;
        ::sigemptyset(&blocked);
        for (int signal : kCleanupSignals) ::sigaddset(&blocked, signal);
        ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }
    ~SignalsHeld() { release(); }
    void release() const {
        if (released_) return;
        released_ = true;
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

private:
    sigset_t previous_{};
    mutable bool released_ = false;
};

// The pattern's trailing XXXXXX replaced by random letters and digits.
std::string withRandomLetters(std::string pattern) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
        pattern[i] = kLetters[pick(generator)];
    }
    return pattern;
}

// ---- Helpers --------------------------------------------------------------------------------

void writeAll(int fd, std::string_view content, const fs::path& path) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            failErrno(path, errno);
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A hidden name beside the target that fits the folder's name limit: the target's own name
// when there is room, else a short one.
std::string temporaryPattern(const fs::path& folder, const std::string& name) {
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    const std::string suffix = ".XXXXXX";
    std::string base = "." + name;
    if (base.size() + suffix.size() > static_cast<std::size_t>(limit)) base = ".tagloom";
    return (folder / (base + suffix)).string();
}

bool namedTemporaryForced() {
    const char* value = std::getenv("TAGLOOM_NO_O_TMPFILE");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

struct Existing {
    bool exists = false;
    struct stat info {};
};

// Settles the permissions and the owner of the new file: those of the file it replaces
// (the owner only where the process may give it away, that is as root), else those a new
// file gets.
void settleMode(int fd, const Existing& existing, const fs::path& path) {
    if (existing.exists) {
        if (::fchmod(fd, existing.info.st_mode & 07777) != 0) failErrno(path, errno);
        if (::geteuid() == 0 && ::fchown(fd, existing.info.st_uid, existing.info.st_gid) != 0) {
            failErrno(path, errno);
        }
        // Set-user-ID and set-group-ID bits are cleared by fchown; give them back.
        if (::geteuid() == 0 && (existing.info.st_mode & (S_ISUID | S_ISGID)) != 0) {
            ::fchmod(fd, existing.info.st_mode & 07777);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd, 0666 & ~mask) != 0) failErrno(path, errno);
    }
}

}  // namespace

// The file a chain of symbolic links ends at (the path itself when it is none). The new
// content goes there, so that the link stays a link.
fs::path FileBehindLinks(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

void WriteFileAtomically(const fs::path& path, std::string_view content) {
    if (path.empty()) throw FileWriteError("cannot write: no file name given");
    const fs::path target = FileBehindLinks(path);
    Existing existing;
    existing.exists = ::stat(target.c_str(), &existing.info) == 0;
    if (existing.exists) {
        if (S_ISDIR(existing.info.st_mode)) fail(path, "it is a directory");
        if (!S_ISREG(existing.info.st_mode)) fail(path, "it is not a regular file");
        if (::access(target.c_str(), W_OK) != 0) failErrno(path, errno);
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const auto folderFailure = [&](int error) {
        fail(path, "the folder \"" + folder.string() +
                       "\" does not take new files: " + std::strerror(error));
    };

    // An unnamed file in the target's folder: a process killed before the end leaves nothing.
    int fd = -1;
    if (!namedTemporaryForced()) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL &&
            errno != ENOENT) {
            folderFailure(errno);
        }
    }
    if (fd >= 0) {
        try {
            writeAll(fd, content, path);
            settleMode(fd, existing, path);
            if (::fsync(fd) != 0) failErrno(path, errno);
        } catch (...) {
            ::close(fd);
            throw;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        // A new target gets its name at once; an existing one is replaced by a rename from a
        // name that lives only between the two calls.
        if (!existing.exists &&
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            ::close(fd);
            return;
        }
        const std::string pattern = temporaryPattern(folder, target.filename().string());
        for (int attempt = 0;; ++attempt) {
            const std::string name = withRandomLetters(pattern);
            // No signal between the name's creation and the handler that knows it.
            const SignalsHeld held;
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                const int error = errno;
                if (error == EEXIST && attempt < 100) continue;
                ::close(fd);
                // Without /proc the unnamed file cannot be named: the named way, anew.
                if (error == ENOENT) break;
                if (error == EACCES || error == EPERM || error == EROFS) folderFailure(error);
                failErrno(path, error);
            }
            PendingTemporary guard(name);
            held.release();
            ::close(fd);
            if (::rename(name.c_str(), target.c_str()) != 0) {
                const int error = errno;
                ::unlink(name.c_str());
                failErrno(path, error);
            }
            guard.release();
            return;
        }
    }

    // The file system takes no unnamed file: a named one, removed on failure and on the
    // signals that usually end a run.
    std::string temporary = temporaryPattern(folder, target.filename().string());
    SignalsHeld held;
    fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        const int error = errno;
        held.release();
        folderFailure(error);
    }
    PendingTemporary guard(temporary);
    held.release();
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        failErrno(path, error);
    };
    try {
        writeAll(fd, content, path);
        settleMode(fd, existing, path);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failErrno(path, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failErrno(path, error);
    }
    guard.release();
}

}  // namespace tagloom
