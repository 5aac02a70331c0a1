#pragma once
// Where the program finds its read-only data and where it writes saved games and logs.
//
// Read-only data (graphics/ and help/) lies beside the executable in the build tree, or in
// ../share/orvanta relative to it in an installed tree, so an installed tree can move as a
// whole. Saved games and logs go beside the executable only in the build tree, and only while
// that folder is writable; otherwise into the user's folders by the XDG base-directory rules:
// $XDG_DATA_HOME/orvanta/save and $XDG_STATE_HOME/orvanta/logs.
//
// No Qt here: plain files and the environment. Paths are bytes, as the system has them: a
// folder name that is no valid UTF-8 is kept byte for byte. Any thread; nothing is cached.

#include <functional>
#include <optional>
#include <string>

namespace orv {

struct TProgramFolders {
    std::string Data; // holds graphics/ and help/
    std::string Save; // the dialogs' starting folder
    std::string Logs; // the diagnostic logs
    // Save and Logs are the user's folders: nothing has made them yet (MakeUserFolder).
    bool InUserFolders = false;
};

// Reads an environment variable; none when it is not set.
using TEnvironment = std::function<std::optional<std::string>(const std::string&)>;
TEnvironment ProcessEnvironment();

// The folders for an executable in `exeDir`. Every path ends in '/'.
TProgramFolders FindProgramFolders(const std::string& exeDir, const TEnvironment& env);

// Creates `path` and any missing parents, each new one readable by the user alone (0700).
// Throws EInOutError naming the folder, with the Czech text of the system's error, when it
// cannot be made.
void MakeUserFolder(const std::string& path);

// The options file: $XDG_CONFIG_HOME/orvanta/orvanta.conf, by default (XDG_CONFIG_HOME unset,
// empty or relative) ~/.config/orvanta/orvanta.conf.
std::string OptionsFile(const TEnvironment& env);

} // namespace orv
