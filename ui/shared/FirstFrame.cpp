#include "ui/shared/FirstFrame.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace orv {

namespace {

// Milliseconds since the process started, from the kernel's start time of this process.
double MillisecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22 (starttime, clock ticks since boot) follows the command name in parentheses.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowSeconds = static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
    return (nowSeconds - startSeconds) * 1000.0;
}

std::chrono::steady_clock::time_point MainStarted = std::chrono::steady_clock::now();

} // namespace

void NoteProgramStart() {
    MainStarted = std::chrono::steady_clock::now();
}

void NoteFirstFrame() {
    static bool noted = false;
    if (noted)
        return;
    noted = true;
    const char* timing = std::getenv("ORVANTA_TIMING");
    if (timing != nullptr && std::string(timing) == "1") {
        const double sinceMain = std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - MainStarted)
                                     .count();
        // A process started through a script's exec keeps the script's start time.
        std::fprintf(stderr,
                     "orvanta: first frame %.0f ms after the process started, %.0f ms after "
                     "main\n",
                     MillisecondsSinceProcessStart(), sinceMain);
    }
}

} // namespace orv
