// The windows: the one entry point that start-up and the batch mode call to open them.
#pragma once

#include "convert/MainState.h"

namespace tagloom {

// Shows the main window over state (an analysis and a target may already be there) and runs
// until it is closed; returns the program's exit status. Only this creates a QApplication,
// and only start-up's interactive road calls it, after checking that a display exists.
int startWindows(MainState& state, int argc, char** argv);

}  // namespace tagloom
