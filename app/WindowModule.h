// How the program and its window module find each other: where the module lies, the names of
// its entry points, and what it must say to be started by this program.
#pragma once

#include <string>

#include "app/MainState.h"

namespace tagloom {

// Relative to the program's directory: bin/ installed, app/ in the build tree.
inline constexpr const char* kWindowModulePath = "../lib/tagloom/windows.so";

inline constexpr const char* kWindowModuleBuildSymbol = "TagloomWindowModuleBuild";
inline constexpr const char* kWindowModuleStartSymbol = "TagloomWindowModuleStart";
using WindowModuleBuild = const char* (*)();
using WindowModuleStart = int (*)(MainState* state, int argc, char** argv);

// The version and the size of the state handed over: a module of another build (an older
// installation beside a newer program) is refused instead of reading the state wrongly.
inline std::string WindowModuleBuildText(const char* version) {
    return std::string(version) + "/" + std::to_string(sizeof(MainState));
}

}  // namespace tagloom
