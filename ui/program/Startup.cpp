#include "ui/program/Startup.h"

#include "diagnostics/SystemError.h"
#include "ui/program/SessionEnd.h"
#include "ui/shared/Dialogs.h"
#include "ui/shared/FirstFrame.h"
#include "ui/shared/Guard.h"
#include "ui/windows/Main.h"
#include "ui/windows/frmNewGame.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace orv {

namespace {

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

int RunProgram(int argc, char** argv) {
    NoteProgramStart();
    // 1. The application object.
    TApplication app(argc, argv);
    // Ties the windows to the desktop entry, whose icon the desktop then shows for them.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORVANTA_APP_ID));
    InstallCzechTranslations(app);
    // The room for the error box that says memory ran out (ui/shared/Dialogs.h).
    KeepMemoryReserve();
    // 2. The main window first: it is the application's main window.
    TMainForm mainForm;
    // 3. The new-game dialog, hidden until New game is chosen.
    TNewGameForm newGameForm(mainForm);
    mainForm.SetNewGameForm(&newGameForm);
    // A logout, a shutdown or a signal to end keeps the recovery copy and asks nothing.
    const TSessionEnd sessionEnd(mainForm);
    // 4. The message loop, until the main window has closed. Once the window is up, a game
    // that an earlier run left unfinished is offered.
    mainForm.show();
    QTimer::singleShot(0, &mainForm,
                       GuardedSlot(&mainForm, [&mainForm] { mainForm.OfferRecovery(); }));
    const int code = QApplication::exec();
    mainForm.SetNewGameForm(nullptr);
    return code;
}

} // namespace orv
