// Orvanta: the game's executable. It takes no arguments.
#include "ui/Startup.h"

int main(int argc, char** argv) {
    return orv::RunProgram(argc, argv);
}
