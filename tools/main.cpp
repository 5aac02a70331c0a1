// orvanta-cli: see tools/README.md.
#include "tools/Cli.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    // argv[0], the program's name, is skipped: RunCli expects only the arguments that follow it.
    const std::vector<std::string> args(argv + 1, argv + argc);
    return orv::RunCli(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
