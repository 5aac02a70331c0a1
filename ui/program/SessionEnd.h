#pragma once
// The end of the program from outside: SIGTERM, SIGHUP and SIGINT (a logout, a shutdown, a kill
// without -9, Ctrl+C in a terminal) and the session manager's request to save before the desktop
// session ends. Each ends the program through TMainForm::EndSession, which keeps the recovery
// copy of an unfinished game and asks nothing.
//
// The signal handler only writes one byte to a pipe (async-signal-safe); the pipe's read end is
// watched in the window thread, where the rest happens.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace orv {

class TMainForm;

class TSessionEnd final : public QObject {
public:
    // Installs the handlers for `form`, which must outlive this object. Window thread, once.
    explicit TSessionEnd(TMainForm& form);
    // Stops hearing the signals; their handler stays installed until the process has ended, so
    // that a signal while the program ends changes nothing.
    ~TSessionEnd() override;
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;

private:
    std::unique_ptr<QSocketNotifier> Notifier_;
};

} // namespace orv
