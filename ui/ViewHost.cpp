#include "ui/ViewHost.h"

#include "ui/Dialogs.h"
#include "ui/Guard.h"
#include "ui/Main.h"

#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace orv {

bool TViewHost::InWindowThread() const {
    return QThread::currentThread() == Form_.thread();
}

template <typename F> void TViewHost::NowOrLater(F apply) {
    if (InWindowThread()) {
        if (Form_.IsCurrentView(Id_))
            apply();
        return;
    }
    Form_.ReportFromView(Id_, apply);
}

void TViewHost::CommandsChanged(const TCommandStates& states) {
    if (InWindowThread()) {
        if (Form_.IsCurrentView(Id_))
            Form_.ApplyCommands(states);
        return;
    }
    // From a worker: by the time the window thread gets here the view may have moved on, so
    // the window shows what the view holds then.
    Form_.ReportFromView(Id_, [form = &Form_] { form->ApplyCommands(form->View()->Commands()); });
}

void TViewHost::SeatChanged(int32_t) {
    NowOrLater([form = &Form_] {
        form->StatusPanel0->update();
        form->StatusPanel1->clear();
    });
}

void TViewHost::GameStalled(int32_t seat) {
    // Always later: a message box must not open inside an operation of the controller.
    Form_.ReportFromView(Id_, [form = &Form_, seat] {
        Dialogs().Message(
            form, TMessageKind::Information,
            QStringLiteral("Hráč č. %1 nemá žádný možný tah. Hra skončila.").arg(seat));
    });
}

void TViewHost::WorkerFailed(const std::string& message) {
    Form_.ReportFromView(Id_, [form = &Form_, text = QString::fromStdString(message)] {
        Dialogs().Message(form, TMessageKind::Error,
                          QStringLiteral("Tah počítače se nepodařil:\n%1").arg(text));
    });
}

void TViewHost::AnimationStarted() {
    NowOrLater([form = &Form_] {
        if (!form->AnimationTimer->isActive())
            form->AnimationTimer->start();
        form->Image1->update();
    });
}

void TViewHost::FrameWanted() {
    // Possibly under the view's lock: starting a timer takes none of the game's locks.
    NowOrLater([form = &Form_] { form->WakeTimer1(); });
}

void TViewHost::SetBoardSize(int width, int height) {
    if (InWindowThread()) {
        Form_.SetBoardSize(width, height);
        return;
    }
    QMetaObject::invokeMethod(
        &Form_,
        GuardedSlot(&Form_, [form = &Form_, width, height] { form->SetBoardSize(width, height); }),
        Qt::QueuedConnection);
}

} // namespace orv
