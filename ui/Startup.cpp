#include "ui/Startup.h"

#include "diagnostics/SystemError.h"
#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/Main.h"
#include "ui/SessionEnd.h"
#include "ui/frmNewGame.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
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
int NetCatchCount = 0;

} // namespace

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ++NetCatchCount;
        ShowHandlerError(QApplication::activeWindow(), &e);
    } catch (...) {
        ++NetCatchCount;
        ShowHandlerError(QApplication::activeWindow(), nullptr);
    }
    return true;
}

int TApplication::NetCatches() {
    return NetCatchCount;
}

bool InstallCzechTranslations(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    auto* translator = new QTranslator(&app); // owned by the application
    if (!translator->load(QLocale(QLocale::Czech), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QApplication::installTranslator(translator);
    return true;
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

int RunProgram(int argc, char** argv) {
    MainStarted = std::chrono::steady_clock::now();
    // 1. The application object.
    TApplication app(argc, argv);
    // Ties the windows to the desktop entry, whose icon the desktop then shows for them.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVANTA_APP_ID));
    InstallCzechTranslations(app);
    // 2. The main window first: it is the application's main window.
    TMainForm mainForm;
    // 3. The new-game dialog, hidden until New game is chosen.
    TNewGameForm newGameForm(mainForm);
    mainForm.NewGameForm = &newGameForm;
    // A logout, a shutdown or a signal to end keeps the recovery copy and asks nothing.
    const TSessionEnd sessionEnd(mainForm);
    // 4. The message loop, until the main window has closed. Once the window is up, a game
    // that an earlier run left unfinished is offered.
    mainForm.show();
    QTimer::singleShot(0, &mainForm,
                       GuardedSlot(&mainForm, [&mainForm] { mainForm.OfferRecovery(); }));
    const int code = QApplication::exec();
    mainForm.NewGameForm = nullptr;
    return code;
}

} // namespace orv
