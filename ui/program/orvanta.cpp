// Orvanta: the game's executable. It takes no arguments.
#include "ui/program/Startup.h"

int main(int argc, char** argv) {
    return orv::RunProgram(argc, argv);
}
