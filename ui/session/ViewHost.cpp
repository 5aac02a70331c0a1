#include "ui/session/ViewHost.h"

#include "game/Texts.h"
#include "ui/shared/Dialogs.h"
#include "ui/shared/Guard.h"

#include <QMetaObject>
#include <QThread>
#include <QWidget>

namespace orv {

bool TViewHost::InWindowThread() const {
    return QThread::currentThread() == Window_.Window()->thread();
}

template <typename F> void TViewHost::NowOrLater(F apply) {
    if (InWindowThread()) {
        if (Window_.IsCurrentView(Id_))
            apply();
        return;
    }
    Window_.ReportFromView(Id_, apply);
}

void TViewHost::CommandsChanged(const TCommandStates& states) {
    if (InWindowThread()) {
        if (Window_.IsCurrentView(Id_))
            Window_.ApplyCommands(states);
        return;
    }
    // From a worker: by the time the window thread gets here the view may have moved on, so
    // the window shows what the view holds then.
    Window_.ReportFromView(Id_, [window = &Window_] { window->ApplyShownViewCommands(); });
}

void TViewHost::SeatChanged(int32_t) {
    NowOrLater([window = &Window_] { window->ShowSeatChanged(); });
}

void TViewHost::GameStalled(int32_t seat) {
    // Always later: a message box must not open inside an operation of the controller.
    Window_.ReportFromView(Id_, [window = &Window_, seat] {
        Dialogs().Message(window->Window(), TMessageKind::Information,
                          QString::fromUtf8(Texts::StalledNotice).arg(seat));
    });
}

void TViewHost::WorkerFailed(const std::string& message) {
    Window_.ReportFromView(Id_, [window = &Window_, text = QString::fromStdString(message)] {
        Dialogs().Message(window->Window(), TMessageKind::Error,
                          QString::fromUtf8(Texts::WorkerFailedNotice).arg(text));
    });
}

void TViewHost::AnimationStarted() {
    NowOrLater([window = &Window_] { window->ShowAnimationStarted(); });
}

void TViewHost::FrameWanted() {
    // Possibly under the view's lock: starting a timer takes none of the game's locks.
    NowOrLater([window = &Window_] { window->WakeTimer1(); });
}

void TViewHost::MoveMade(const TShownMove& move) {
    // Always later: the move is told once the click that made it has finished its turn.
    Window_.ReportFromView(Id_, [window = &Window_, move] { window->ShowMoveMade(move); });
}

void TViewHost::SetBoardSize(int width, int height) {
    if (InWindowThread()) {
        Window_.SetBoardSize(width, height);
        return;
    }
    QWidget* const owner = Window_.Window();
    QMetaObject::invokeMethod(owner,
                              GuardedSlot(owner, [window = &Window_, width,
                                                  height] { window->SetBoardSize(width, height); }),
                              Qt::QueuedConnection);
}

} // namespace orv
