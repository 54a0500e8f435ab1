#include "app/StartUp.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/BatchMode.h"
#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "app/FolderMode.h"
#include "app/ProgramDirectory.h"
#include "convert/RunReporter.h"
#include "rules/RuleFile.h"

namespace tagloom {

namespace {

bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The windows if a display can show them; otherwise say why not and end.
int openWindowsIfPossible(WindowStart openWindows, MainState& state, int argc, char** argv,
                          RunReporter& reporter, const char* situation) {
    if (!displayAvailable()) {
        reporter.message(std::string(situation) +
                         "no display is available (DISPLAY and WAYLAND_DISPLAY are not set), "
                         "so the windows cannot open; see tagloom --help");
        return kExitNoWindows;
    }
    return openWindows(state, argc, argv);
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

bool displayAvailable() {
    return hasEnvironment("DISPLAY") || hasEnvironment("WAYLAND_DISPLAY") ||
           hasEnvironment("QT_QPA_PLATFORM");
}

int Main(int argc, char** argv, WindowStart openWindows) {
    // Documents are read by the program's own readers and the XML is written by its own
    // serialiser, so start-up has no word processor to look for, start or hide, and no XML
    // component to probe: the first thing that can fail is the command line itself.
    BatchReporter reporter(std::cerr, ::isatty(STDERR_FILENO) == 1);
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
                try {
                    ConvertRuleFile(invocation.values.rules, invocation.values.target);
                    return kExitWritten;
                } catch (const RuleFileError& e) {
                    reporter.message(std::string("tagloom: ") + e.what());
                    return kExitRulesUnreadable;
                }
            case Invocation::Mode::Html:
                return RunHtml(state, invocation.values, reporter, std::cout);
            case Invocation::Mode::Batch:
                return RunBatch(state, invocation.values, reporter, [&](MainState& analysed) {
                    return openWindowsIfPossible(
                        openWindows, analysed, argc, argv, reporter,
                        "no rule set given, so the windows would open with this analysis; ");
                });
        }
    } catch (const std::exception& e) {
        reporter.message(std::string("tagloom: unexpected error: ") + e.what());
    }
    return kExitUnexpected;
}

}  // namespace tagloom
