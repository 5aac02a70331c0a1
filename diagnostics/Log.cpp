#include "diagnostics/Log.h"

#include "diagnostics/Locks.h"
#include "diagnostics/PlainFile.h"
#include "diagnostics/SystemError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <span>

#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

// The log folder and the time format a test put in, under the lock that every write holds, so
// that the lines of two threads never mix. Taken after any other lock (game/Game.h).
struct TLogState {
    TMutex Lock;
    std::string Dir ORV_GUARDED_BY(Lock);
    std::optional<TTimeFormat> InjectedFormat ORV_GUARDED_BY(Lock);
};

TLogState& LogState() {
    static TLogState state;
    return state;
}

std::atomic<bool> SwitchedOff{false};

struct TFailureHandler {
    TMutex Lock; // held while the handler runs, so that Clear waits for a running one
    const void* Owner ORV_GUARDED_BY(Lock) = nullptr;
    TLogFailureHandler Handler ORV_GUARDED_BY(Lock);
};

TFailureHandler& FailureHandler() {
    static TFailureHandler handler;
    return handler;
}

// "<folder of the executable>/logs/"; the working folder when the executable cannot be found.
std::string DefaultLogDir() {
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0)
        return "logs/";
    exe.resize(static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return exe.substr(0, slash == std::string::npos ? 0 : slash + 1) + "logs/";
}

// Writes everything; 0 or the errno of the failure.
int WriteAll(int fd, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return 0;
}

// Appends one line; closes the file on every path. Only a plain file is written: a FIFO or a
// device in its place would make the writer (perhaps a computer worker) wait for good.
void AppendLine([[maybe_unused]] const TLogState& state, const std::string& path,
                const std::string& line) ORV_REQUIRES(state.Lock) {
    const int fd = OpenPlainFile(path, O_WRONLY | O_APPEND | O_CREAT);
    const int writeError = WriteAll(fd, line);
    const bool closed = ::close(fd) == 0;
    if (writeError != 0)
        throw EInOutError(FileErrorText(path, writeError));
    if (!closed)
        throw EInOutError(FileErrorText(path, errno));
}

// Reduces a strftime pattern to the parts the stamp uses. `ampmPattern` replaces %r.
TTimeFormat ParseTimePattern(const std::string& pattern, const std::string& ampmPattern,
                             int depth = 0) {
    TTimeFormat f;
    // Expand the composite conversions first so that one scan sees every piece.
    std::string p;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            p += pattern[i];
            continue;
        }
        const char c = pattern[i + 1];
        if (c == 'T') {
            p += "%H:%M:%S";
            ++i;
        } else if (c == 'R') {
            p += "%H:%M";
            ++i;
        } else if (c == 'r' && depth == 0) {
            p += ampmPattern.empty() ? std::string("%I:%M:%S %p") : ampmPattern;
            ++i;
        } else {
            p += '%';
        }
    }
    bool seenHour = false;
    bool seenDesignator = false;
    bool inSeparator = false;
    bool separatorDone = false;
    std::string separator;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%') {
            if (inSeparator)
                separator += p[i];
            continue;
        }
        std::size_t j = i + 1;
        bool noPad = false;
        while (j < p.size() &&
               (p[j] == '-' || p[j] == '_' || p[j] == '0' || p[j] == 'E' || p[j] == 'O')) {
            if (p[j] == '-' || p[j] == '_')
                noPad = true;
            ++j;
        }
        if (j >= p.size())
            break;
        const char c = p[j];
        i = j;
        if (inSeparator) {
            inSeparator = false;
            separatorDone = true;
        }
        if (!seenHour && (c == 'H' || c == 'k' || c == 'I' || c == 'l')) {
            seenHour = true;
            f.TwelveHour = c == 'I' || c == 'l';
            f.LeadingZeroHour = (c == 'H' || c == 'I') && !noPad;
            f.DesignatorFirst = seenDesignator;
            inSeparator = !separatorDone;
        } else if (c == 'p' || c == 'P') {
            seenDesignator = true;
        }
    }
    if (!separator.empty())
        f.Separator = separator;
    return f;
}

} // namespace

void SetLogDir(const std::string& dir) {
    TLogState& state = LogState();
    const TLock<TMutex> guard(state.Lock);
    state.Dir = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    SwitchedOff.store(false);
}

std::string LogDir() {
    TLogState& state = LogState();
    const TLock<TMutex> guard(state.Lock);
    if (state.Dir.empty())
        state.Dir = DefaultLogDir();
    return state.Dir;
}

std::string FormatStamp(const TTimeFormat& format, int hour, int minute, int second, int ms) {
    auto two = [](int v) {
        std::string s = std::to_string(v);
        return s.size() < 2 ? "0" + s : s;
    };
    int shown = hour;
    std::string designator;
    if (format.TwelveHour) {
        shown = hour % 12 == 0 ? 12 : hour % 12;
        designator = hour < 12 ? format.Am : format.Pm;
    }
    std::string time = format.LeadingZeroHour ? two(shown) : std::to_string(shown);
    time += format.Separator + two(minute) + format.Separator + two(second);
    if (format.TwelveHour && !designator.empty())
        time = format.DesignatorFirst ? designator + " " + time : time + " " + designator;
    return time + "," + std::to_string(ms);
}

TTimeFormat LocaleTimeFormat() {
    static const TTimeFormat format = [] {
        locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        if (loc == static_cast<locale_t>(nullptr))
            loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
        if (loc == static_cast<locale_t>(nullptr))
            return TTimeFormat{};
        const TTimeFormat f =
            TimeFormatFromPattern(nl_langinfo_l(T_FMT, loc), nl_langinfo_l(T_FMT_AMPM, loc),
                                  nl_langinfo_l(AM_STR, loc), nl_langinfo_l(PM_STR, loc));
        freelocale(loc);
        return f;
    }();
    return format;
}

TTimeFormat TimeFormatFromPattern(const std::string& pattern, const std::string& ampmPattern,
                                  const std::string& am, const std::string& pm) {
    TTimeFormat f = ParseTimePattern(pattern, ampmPattern);
    if (!am.empty() || !pm.empty()) {
        f.Am = am;
        f.Pm = pm;
    }
    return f;
}

void SetTimeFormatForTesting(const TTimeFormat* format) {
    TLogState& state = LogState();
    const TLock<TMutex> guard(state.Lock);
    if (format != nullptr)
        state.InjectedFormat = *format;
    else
        state.InjectedFormat.reset();
}

void WriteLog(const std::string& fileName, const std::string& message) {
    // The moment, read once: both copies carry the same stamp.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = now.time_since_epoch();
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
    const std::string dir = LogDir();
    TLogState& state = LogState();
    const TLock<TMutex> guard(state.Lock);
    const TTimeFormat format = state.InjectedFormat ? *state.InjectedFormat : LocaleTimeFormat();
    // The line: stamp, space, message, CR LF.
    const std::string line =
        FormatStamp(format, local.tm_hour, local.tm_min, local.tm_sec, ms) + " " + message + "\r\n";
    // Its own file first, then the copy; a failure there leaves "all.log" unwritten.
    AppendLine(state, dir + fileName, line);
    AppendLine(state, dir + "all.log", line);
}

void WriteLogOrSwitchOff(const std::string& fileName, const std::string& message) {
    if (SwitchedOff.load())
        return;
    try {
        WriteLog(fileName, message);
    } catch (const std::exception& e) {
        if (SwitchedOff.exchange(true))
            return; // another thread's failure has been told already
        TFailureHandler& h = FailureHandler();
        const TLock<TMutex> guard(h.Lock);
        try {
            if (h.Handler)
                h.Handler(e);
            else
                std::fprintf(stderr, "orvanta: %s; logging is off\n", e.what());
        } catch (...) {
            // The report is diagnostics too: the game goes on without it.
        }
    }
}

bool LoggingSwitchedOff() {
    return SwitchedOff.load();
}

void SwitchLoggingOff() {
    SwitchedOff.store(true);
}

void SetLogFailureHandler(const void* owner, TLogFailureHandler handler) {
    TFailureHandler& h = FailureHandler();
    const TLock<TMutex> guard(h.Lock);
    h.Owner = owner;
    h.Handler = std::move(handler);
}

void ClearLogFailureHandler(const void* owner) {
    TFailureHandler& h = FailureHandler();
    const TLock<TMutex> guard(h.Lock);
    if (h.Owner != owner)
        return;
    h.Owner = nullptr;
    h.Handler = nullptr;
}

void ResetLogFiles() {
    const std::string dir = LogDir();
    TLogState& state = LogState();
    const TLock<TMutex> guard(state.Lock);
    for (const char* name : {"thrd.log", "game.log", "all.log", "intf.log"}) {
        const std::string path = dir + name;
        // Cut only once the file is known to be a plain one.
        const int fd = OpenPlainFile(path, O_WRONLY | O_CREAT);
        const bool cut = ::ftruncate(fd, 0) == 0;
        const int cutError = errno;
        const bool closed = ::close(fd) == 0;
        if (!cut)
            throw EInOutError(FileErrorText(path, cutError));
        if (!closed)
            throw EInOutError(FileErrorText(path, errno));
    }
}

bool LogEnabledByEnvironment() {
    const char* v = std::getenv("ORVANTA_LOG");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

} // namespace orv
