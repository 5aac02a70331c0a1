#pragma once
// The program's start-up block and what it sets up for every window. Window thread only.

#include <QApplication>

namespace orv {

// The application object. An exception that escapes an event handler (a log file that cannot be
// written during a board click, say) is shown in a message box and the program goes on; Qt
// itself cannot unwind through its event loop.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's own Czech texts (standard buttons, file dialogs) and makes Czech the default
// locale. False when the translation file is not installed; the program runs all the same.
bool InstallCzechTranslations(QApplication& app);

// Called by the board picture at every paint; with ORVANTA_TIMING=1 in the environment the
// first call prints the time since the process started to standard error.
void NoteFirstFrame();

// Creates the main window, then the new-game dialog, and runs the message loop until the main
// window has closed. Returns the exit code.
int RunProgram(int argc, char** argv);

} // namespace orv
