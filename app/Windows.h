// The windows' entry points, which start-up is handed by main: the Qt windows in app/gui,
// loaded from the window module, or a stand-in (WindowsStub.cpp) in a build without them. The
// shell library never names them, so it does not depend on the windows that depend on it.
#pragma once

#include "app/MainState.h"

namespace tagloom {

// Shows the main window over state (an analysis and a target may already be there) and runs
// until it is closed; returns the program's exit status. Only this creates a QApplication,
// and only start-up's interactive road calls it, after checking that a display exists.
using WindowStart = int (*)(MainState& state, int argc, char** argv);

// The windows themselves, in app/gui: the window module's entry, and the windows' tests.
int StartWindows(MainState& state, int argc, char** argv);

// The windows as the program opens them (a WindowStart): loads the window module beside the
// program and starts it. When it cannot be loaded, or the build has no windows, says why
// (naming the module and the loader's reason) and returns kExitNoWindows.
int LoadWindows(MainState& state, int argc, char** argv);

}  // namespace tagloom
