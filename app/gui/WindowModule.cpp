// The window module's entry points, looked up by name when the program loads it.
#include "app/WindowModule.h"

#include "app/Windows.h"

extern "C" {

__attribute__((visibility("default"))) const char* TagloomWindowModuleBuild() {
    static const std::string build = tagloom::WindowModuleBuildText(TAGLOOM_VERSION);
    return build.c_str();
}

__attribute__((visibility("default"))) int TagloomWindowModuleStart(tagloom::MainState* state,
                                                                    int argc, char** argv) {
    return tagloom::StartWindows(*state, argc, argv);
}

}  // extern "C"
