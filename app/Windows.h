// The windows' entry point, which start-up is handed by main: the Qt windows in app/gui, or a
// stand-in (WindowsStub.cpp) in a build without them. The shell library never names it, so it
// does not depend on the windows that depend on it.
#pragma once

#include "app/MainState.h"

namespace tagloom {

// Shows the main window over state (an analysis and a target may already be there) and runs
// until it is closed; returns the program's exit status. Only this creates a QApplication,
// and only start-up's interactive road calls it, after checking that a display exists.
using WindowStart = int (*)(MainState& state, int argc, char** argv);

int startWindows(MainState& state, int argc, char** argv);

}  // namespace tagloom
