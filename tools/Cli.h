#pragma once
// orvanta-cli: the game controller without a window. Analyses a saved game as stored (no turn
// is started) and plays computer seats against each other through the real controller and its
// workers. tools/README.md describes the commands and their output.
//
// Threads: RunCli is called on one thread; search and perft run on a thread of their own while
// the calling thread watches the clock and draws the progress line; selfplay starts the
// controller's workers and waits for each game to end before it writes that game's lines, so both
// streams are written by the calling thread only. Draws of the program's random generator are
// seeded here.

#include <iosfwd>
#include <string>
#include <vector>

namespace orv {

// Exit codes of the tool.
inline constexpr int CliOk = 0;
inline constexpr int CliRefused = 1; // a refused or unreadable file, no move to report, or
                                     // results that could not be written
inline constexpr int CliUsage = 2;
inline constexpr int CliStopped = 3; // search or perft stopped by --max-seconds, no answer

// Runs one command; `args` are the arguments after the program's name. Results go to `out`,
// diagnostics and the usage text to `err`. Returns the exit code. With `errIsTerminal`, a
// search or perft that runs longer than a second shows its progress on `err`.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal);

} // namespace orv
