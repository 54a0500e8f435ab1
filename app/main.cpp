#include "app/StartUp.h"
#include "app/Windows.h"

// Hands the arguments and the window loader to Main, whose result is the exit status.
int main(int argc, char** argv) {
    return tagloom::Main(argc, argv, tagloom::LoadWindows);
}
