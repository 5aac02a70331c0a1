#pragma once
// The boundary between Qt's event dispatch and our handlers. Qt's own frames are not written for
// exceptions: one unwinding through them leaks the event being delivered, or worse. So every
// handler that can raise (board clicks, menu commands, timer ticks, reports from a computer
// worker) runs inside Guarded, which shows what it raised and returns normally. The
// application's notify stays only as a last net (ui/program/Startup.h).
//
// Window thread only.

#include <exception>
#include <utility>

class QWidget;

namespace orv {

// Shows an error that a handler raised, in an error box owned by `owner`; `e` null for an
// exception of unknown type. Never throws: when even that fails, the text goes to stderr.
void ShowHandlerError(QWidget* owner, const std::exception* e) noexcept;

template <class F> void Guarded(QWidget* owner, F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        ShowHandlerError(owner, &e);
    } catch (...) {
        ShowHandlerError(owner, nullptr);
    }
}

// `handler` as a guarded slot for connect(); the signal's arguments are dropped.
template <class F> auto GuardedSlot(QWidget* owner, F handler) {
    return [owner, handler = std::move(handler)] { Guarded(owner, handler); };
}

} // namespace orv
