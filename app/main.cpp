#include "app/StartUp.h"

int main(int argc, char** argv) {
    return tagloom::Main(argc, argv);
}
