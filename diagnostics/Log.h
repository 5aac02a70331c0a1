#pragma once
// Time-stamped diagnostic logs. Logging is a switch of the game controller (LogEnabled), off by
// default; ORVANTA_LOG=1 in the environment switches it on for new controllers.
//
// Threads: the window thread and a computer worker never log at the same time, but WriteLog
// still serialises its writes so that a stray overlap cannot interleave lines.

#include "diagnostics/InOutError.h"

#include <exception>
#include <functional>
#include <string>

namespace orv {

// The folder of the logs, ending in a separator: "<folder of the executable>/logs/". Setting it
// (once per run, at the start) also switches logging back on after a failed write.
void SetLogDir(const std::string& dir);
std::string LogDir();

// Appends "<stamp> <message>" and a CR LF to LogDir() + fileName, then the same line with the
// same stamp to LogDir() + "all.log". Throws EInOutError when a file cannot be written; a log
// that is no plain file (a FIFO, a device) is refused without waiting for it.
void WriteLog(const std::string& fileName, const std::string& message);

// The game's own lines (the controller's and the computer worker's). Logs are diagnostics, not the
// game: a write that fails does not reach the caller. The first failure switches logging off
// for the rest of the run (until SetLogDir) and goes to the failure handler; from then on these
// writes do nothing.
void WriteLogOrSwitchOff(const std::string& fileName, const std::string& message);
// Whether a failed write has switched logging off.
bool LoggingSwitchedOff();
// Switches logging off as a failed write does, without telling the failure handler: for a
// failure that the caller has told already (the logs could not be emptied at the start).
void SwitchLoggingOff();

// Told of the failure that switched logging off, once, on the thread whose write failed (the
// window thread or a computer worker); it must not block. Without a handler the failure goes to
// stderr. `owner` only identifies the handler: Clear removes it only if it is still that owner's.
using TLogFailureHandler = std::function<void(const std::exception& error)>;
void SetLogFailureHandler(const void* owner, TLogFailureHandler handler);
void ClearLogFailureHandler(const void* owner);

// Empties "thrd.log", "game.log", "all.log" and "intf.log" in this order. Throws EInOutError at
// the first one that cannot be created or is no plain file (refused without waiting for it);
// the files after it are not touched.
void ResetLogFiles();

// Whether ORVANTA_LOG=1 is set: the default of a new controller's LogEnabled.
bool LogEnabledByEnvironment();

// The locale's long time format, reduced to what the stamp needs.
struct TTimeFormat {
    bool TwelveHour = false;
    bool LeadingZeroHour = false;
    bool DesignatorFirst = false; // "PM 2:05:03" rather than "2:05:03 PM"
    std::string Separator = ":";
    std::string Am = "AM";
    std::string Pm = "PM";
};

// The format of the user's locale (LC_TIME), read once.
TTimeFormat LocaleTimeFormat();
// The same from the locale's settings: its strftime time pattern (T_FMT), the pattern that %r
// stands for (T_FMT_AMPM) and its designators; empty designators keep "AM" and "PM".
TTimeFormat TimeFormatFromPattern(const std::string& pattern, const std::string& ampmPattern,
                                  const std::string& am, const std::string& pm);
// Replaces the format that stamps use (tests); a null argument goes back to the locale's.
void SetTimeFormatForTesting(const TTimeFormat* format);
// The stamp for a time of day, without the trailing space: "9:05:03,45".
std::string FormatStamp(const TTimeFormat& format, int hour, int minute, int second, int ms);

} // namespace orv
