#pragma once
// The host of one board view: carries the view's reports to the main window, from any thread,
// without blocking. Reports of a view that is no longer the one the window shows are dropped.

#include "view/GameIntf.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace orv {

// What a view's host needs of the window it reports to; the main window implements it. Window
// thread only, except Window(), whose thread the host asks for from any thread.
class IViewWindow {
public:
    // The window: its thread applies the reports, and it is the parent of their message boxes.
    virtual QWidget* Window() = 0;
    virtual bool IsCurrentView(uint64_t id) const = 0;
    // Runs `apply` on the window thread later, if view `id` is still the one shown then. Any
    // thread.
    virtual void ReportFromView(uint64_t id, const std::function<void()>& apply) = 0;
    virtual void ApplyCommands(const TCommandStates& states) = 0;
    // ApplyCommands with what the shown view holds now.
    virtual void ApplyShownViewCommands() = 0;
    // The seat to move has changed: its colour is drawn again and the status text cleared.
    virtual void ShowSeatChanged() = 0;
    // A played piece has started to travel: the quicker frame timer runs, the board is drawn.
    virtual void ShowAnimationStarted() = 0;
    // The view wants a frame: the frame timer wakes if it sleeps.
    virtual void WakeTimer1() = 0;
    // A move was made in play: a screen reader is told.
    virtual void ShowMoveMade(const TShownMove& move) { (void)move; }
    virtual void SetBoardSize(int width, int height) = 0;
    virtual ~IViewWindow() = default;
};

class TViewHost final : public IBoardHost {
public:
    TViewHost(IViewWindow& window, uint64_t id) : Window_(window), Id_(id) {}
    void CommandsChanged(const TCommandStates& states) override;
    void SeatChanged(int32_t seat) override;
    void GameStalled(int32_t seat) override;
    void WorkerFailed(const std::string& message) override;
    void AnimationStarted() override;
    void FrameWanted() override;
    void MoveMade(const TShownMove& move) override;
    void SetBoardSize(int width, int height) override;
    uint64_t Id() const { return Id_; }

private:
    bool InWindowThread() const;
    // On the window thread: at once, if this view is still the one shown. From another thread:
    // handed to the window thread, which drops it if the view has gone by then.
    template <typename F> void NowOrLater(F apply);
    IViewWindow& Window_;
    const uint64_t Id_;
};

} // namespace orv
