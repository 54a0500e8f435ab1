// Loads the window module beside the program when a window is to open. The program itself
// links no Qt: a conversion from the command line starts without mapping the Qt libraries.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/ExitCodes.h"
#include "app/ProgramDirectory.h"
#include "app/WindowModule.h"
#include "app/Windows.h"
#include "base/MessageText.h"

namespace tagloom {

namespace {

int cannotLoad(const std::string& path, std::string reason) {
    // The loader's text begins with the path, which the message names already.
    if (reason.starts_with(path + ": ")) reason.erase(0, path.size() + 2);
    std::fprintf(stderr, "tagloom: the windows cannot open: cannot load their module %s: %s\n",
                 QuotedText(path).c_str(), reason.c_str());
    return kExitNoWindows;
}

}  // namespace

int LoadWindows(MainState& state, int argc, char** argv) {
    const std::string path = (ExecutableDirectory(argc > 0 ? argv[0] : nullptr) / kWindowModulePath)
                                 .lexically_normal()
                                 .string();
    // Never closed: Qt cannot be unloaded while the process runs.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = ::dlerror();
        return cannotLoad(path, error ? error : "unknown error");
    }
    const auto build =
        reinterpret_cast<WindowModuleBuild>(::dlsym(module, kWindowModuleBuildSymbol));
    const auto start =
        reinterpret_cast<WindowModuleStart>(::dlsym(module, kWindowModuleStartSymbol));
    if (build == nullptr || start == nullptr) {
        return cannotLoad(path, "it is no window module of this program");
    }
    const std::string expected = WindowModuleBuildText(TAGLOOM_VERSION);
    if (const std::string found = build(); found != expected) {
        return cannotLoad(
            path, "it belongs to another build (" + found + ", the program is " + expected + ")");
    }
    return start(&state, argc, argv);
}

}  // namespace tagloom
