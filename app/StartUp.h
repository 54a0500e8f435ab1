// Start-up: the program's title and version, where its data is, and which road it takes.
#pragma once

#include <string>

#include "app/MainState.h"
#include "app/Windows.h"

namespace tagloom {

// "1.0.0": major.minor.revision in plain decimal.
std::string VersionText();
// The main window's caption: the title, " v" and the version ("tagloom v1.0.0").
std::string MainWindowCaption();
// The About box's version line, with a blank after the v ("v 1.0.0").
std::string AboutVersionText();

// Why no window could be shown, or "" when one can: an X11 server or Wayland compositor
// answers at DISPLAY or WAYLAND_DISPLAY, or a Qt platform is chosen explicitly
// (QT_QPA_PLATFORM, e.g. "offscreen" in tests).
std::string DisplayProblem();
bool DisplayAvailable();

// The whole program: reads the arguments and takes the road they ask for; returns the exit
// status. Nothing here creates a QApplication; only openWindows does, when a road needs them.
int Main(int argc, char** argv, WindowStart openWindows);

}  // namespace tagloom
