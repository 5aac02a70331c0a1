#pragma once
// The program's start-up block and what it sets up for every window. Window thread only.

#include <QApplication>

namespace orv {

// The application object. Our handlers catch what they raise at their own boundary
// (ui/shared/Guard.h); notify is only the last net for an exception that a handler let through,
// which has then already unwound through Qt's frames. It shows the error and the program goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
    // How many exceptions the net has caught in this run (the window tests expect none).
    static int NetCatches();
};

// Loads Qt's own Czech texts (standard buttons, file dialogs) and makes Czech the default
// locale. False when the translation file is not installed; the program runs all the same.
bool InstallCzechTranslations(QApplication& app);

// Creates the main window, then the new-game dialog, and runs the message loop until the main
// window has closed. Returns the exit code.
int RunProgram(int argc, char** argv);

} // namespace orv
