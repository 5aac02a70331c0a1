#include "ui/program/SessionEnd.h"

#include "ui/shared/Guard.h"
#include "ui/windows/Main.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

int Pipe[2] = {-1, -1};
constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

extern "C" void NoteSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a note; nothing more is needed.
    [[maybe_unused]] const ssize_t ignored = write(Pipe[1], &byte, 1);
    errno = saved;
}

// The window closes keeping the copy; every loop ends, those of open dialogs too, and no
// dialog opened on the way out waits.
void EndNow(TMainForm& form) {
    form.EndSession();
    QCoreApplication::exit(0);
}

} // namespace

TSessionEnd::TSessionEnd(TMainForm& form) {
    // The pipe lives as long as the process: see the destructor.
    if (Pipe[0] >= 0 || pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        Notifier_ = std::make_unique<QSocketNotifier>(Pipe[0], QSocketNotifier::Read);
        connect(Notifier_.get(), &QSocketNotifier::activated, this, GuardedSlot(&form, [&form] {
                    char bytes[16];
                    while (read(Pipe[0], bytes, sizeof bytes) > 0) {
                    }
                    EndNow(form);
                }));
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int s : Signals)
            sigaction(s, &action, nullptr);
    }
    // The session manager asks before the desktop session ends; there is nobody to ask then.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            GuardedSlot(&form, [&form] { EndNow(form); }));
}

TSessionEnd::~TSessionEnd() {
    // The handler stays, and so does its pipe, which nobody reads from here on: a second signal
    // (a double Ctrl+C, a session manager that signals twice) while the program is still ending
    // changes nothing, where the default action would kill it before the recovery copy is
    // written and its lock file gone. The process's end closes the pipe.
    Notifier_.reset();
}

} // namespace orv
