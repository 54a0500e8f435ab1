#include "app/StartUp.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/BatchMode.h"
#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "app/FolderMode.h"
#include "app/ProgramDirectory.h"
#include "app/TargetGuard.h"
#include "base/MessageText.h"
#include "base/RunReporter.h"
#include "rules/RuleFile.h"

namespace tagloom {

namespace {

bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// True when a server accepts a connection on the Unix socket path; an abstract socket's
// name is given with its leading NUL.
bool unixSocketAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const socklen_t length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (path[0] ? 1 : 0));
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(fd);
    return answers;
}

// True when a server accepts a TCP connection at host:port within two seconds.
bool tcpAnswers(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool answers = false;
    for (const addrinfo* a = found; a != nullptr && !answers; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            answers = true;
        } else if (errno == EINPROGRESS) {
            pollfd waiting{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            answers = ::poll(&waiting, 1, 2000) == 1 &&
                      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return answers;
}

// DISPLAY is [host]:number[.screen]; a local display is a socket in /tmp/.X11-unix.
bool x11Answers(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    if (host.starts_with("/")) return unixSocketAnswers(display);
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        return unixSocketAnswers(std::string(1, '\0') + path) || unixSocketAnswers(path);
    }
    return number.size() < 5 && tcpAnswers(host, 6000 + std::stoi(number));
}

bool waylandAnswers(const std::string& name) {
    if (name.starts_with("/")) return unixSocketAnswers(name);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' &&
           unixSocketAnswers(std::string(runtime) + "/" + name);
}

// The windows if a display can show them; otherwise say why not and end.
int openWindowsIfPossible(WindowStart openWindows, MainState& state, int argc, char** argv,
                          RunReporter& reporter, const char* situation) {
    if (const std::string problem = DisplayProblem(); !problem.empty()) {
        reporter.message(std::string(situation) + problem +
                         ", so the windows cannot open; see tagloom --help");
        return kExitNoWindows;
    }
    return openWindows(state, argc, argv);
}

// Standard output flushed; a failure (a full disk, a closed pipe) is said and counts.
int finishStandardOutput(int status, RunReporter& reporter) {
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed) return status;
    const int error = errno;
    reporter.message(std::string("cannot write to standard output: ") + std::strerror(error));
    return status == kExitWritten ? kExitUnexpected : status;
}

}  // namespace

std::string VersionText() {
    return std::to_string(TAGLOOM_VERSION_MAJOR) + "." + std::to_string(TAGLOOM_VERSION_MINOR) +
           "." + std::to_string(TAGLOOM_VERSION_PATCH);
}

std::string MainWindowCaption() {
    return std::string(kProgramTitle) + " v" + VersionText();
}

std::string AboutVersionText() {
    return "v " + VersionText();
}

std::string DisplayProblem() {
    // A platform chosen explicitly is Qt's to try; the windows say it if it fails.
    if (hasEnvironment("QT_QPA_PLATFORM")) return {};
    const bool x11 = hasEnvironment("DISPLAY");
    const bool wayland = hasEnvironment("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
        return "no display is available (DISPLAY and WAYLAND_DISPLAY are not set)";
    }
    if (x11 && x11Answers(std::getenv("DISPLAY"))) return {};
    if (wayland && waylandAnswers(std::getenv("WAYLAND_DISPLAY"))) return {};
    std::string names;
    if (x11) names = "DISPLAY=" + QuotedText(std::getenv("DISPLAY"));
    if (wayland) {
        names += (x11 ? " and " : "") +
                 ("WAYLAND_DISPLAY=" + QuotedText(std::getenv("WAYLAND_DISPLAY")));
    }
    return "no display is available (nothing answers at " + names + ")";
}

bool DisplayAvailable() {
    return DisplayProblem().empty();
}

namespace {

int run(int argc, char** argv, BatchReporter& reporter, WindowStart openWindows) {
    try {
        MainState state;
        for (StyleRule& row : state.rules.rows) row.level = "1";
        // The source tree's data serve the program in its build tree only: an installed copy
        // must find its own, or say that they are missing.
        const std::filesystem::path programFolder =
            ExecutableDirectory(argc > 0 ? argv[0] : nullptr);
        std::error_code ec;
        const bool inBuildTree = std::filesystem::equivalent(programFolder, TAGLOOM_BUILD_DIR, ec);
        state.programDirectory =
            FindProgramDirectory(programFolder, inBuildTree ? TAGLOOM_DATA_DIR : "");

        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
        if (IsFolderInvocation(arguments)) {
            return RunFolderCommand(arguments, state.programDirectory, std::cerr,
                                    ::isatty(STDERR_FILENO) == 1);
        }
        const Invocation invocation = ParseArguments(arguments);
        switch (invocation.mode) {
            case Invocation::Mode::Windows:
                return openWindowsIfPossible(openWindows, state, argc, argv, reporter, "");
            case Invocation::Mode::SyntaxHelp:
                std::cout << kSyntaxHelp << '\n';
                return kExitWritten;
            case Invocation::Mode::Help:
                std::cout << MainWindowCaption() << "\n\n" << UsageText();
                return kExitWritten;
            case Invocation::Mode::Version:
                std::cout << MainWindowCaption() << '\n';
                return kExitWritten;
            case Invocation::Mode::UsageError:
                reporter.message(invocation.message);
                return kExitUsage;
            case Invocation::Mode::Dump:
                return RunDump(invocation.values.source, std::cout, std::cerr);
            case Invocation::Mode::ConvertRules:
                if (const std::string refusal = TargetRefusal(
                        invocation.values.target, {{"the rule set", invocation.values.rules}});
                    !refusal.empty()) {
                    reporter.message("tagloom: " + refusal);
                    return kExitConversionStopped;
                }
                try {
                    ConvertRuleFile(invocation.values.rules, invocation.values.target);
                    return kExitWritten;
                } catch (const RuleFileError& e) {
                    reporter.message(std::string("tagloom: ") + e.what());
                    return kExitRulesUnreadable;
                }
            case Invocation::Mode::Html:
                return RunHtml(state, invocation.values, reporter, std::cout, invocation.verbose);
            case Invocation::Mode::Batch:
                return RunBatch(
                    state, invocation.values, reporter,
                    [&](MainState& analysed) {
                        return openWindowsIfPossible(
                            openWindows, analysed, argc, argv, reporter,
                            "no rule set given, so the windows would open with this analysis; ");
                    },
                    invocation.verbose);
        }
    } catch (const std::bad_alloc&) {
        reporter.message("not enough memory to go on");
    } catch (const std::exception& e) {
        reporter.message(std::string("unexpected error: ") + e.what());
    }
    return kExitUnexpected;
}

}  // namespace

int Main(int argc, char** argv, WindowStart openWindows) {
    // Documents are read by the program's own readers and the XML is written by its own
    // serialiser, so start-up has no word processor to look for, start or hide, and no XML
    // component to probe: the first thing that can fail is the command line itself.
    BatchReporter reporter(std::cerr, ::isatty(STDERR_FILENO) == 1);
    // A closed pipe on standard output is a write error to report, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    const int status = run(argc, argv, reporter, openWindows);
    return finishStandardOutput(status, reporter);
}

}  // namespace tagloom
