// Stands in for the windows in a build without them (TAGLOOM_GUI off).
#include <cstdio>

#include "app/ExitCodes.h"
#include "app/Windows.h"

namespace tagloom {

int LoadWindows(MainState& state, int argc, char** argv) {
    (void)state;
    (void)argc;
    (void)argv;
    std::fputs(
        "tagloom: this build has no windows; convert from the command line (tagloom --help)\n",
        stderr);
    return kExitNoWindows;
}

}  // namespace tagloom
