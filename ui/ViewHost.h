#pragma once
// The host of one board view: carries the view's reports to the main window, from any thread,
// without blocking. Reports of a view that is no longer the one the window shows are dropped.

#include "view/GameIntf.h"

#include <cstdint>
#include <string>

namespace orv {

class TMainForm;

class TViewHost final : public IBoardHost {
public:
    TViewHost(TMainForm& form, uint64_t id) : Form_(form), Id_(id) {}
    void CommandsChanged(const TCommandStates& states) override;
    void SeatChanged(int32_t seat) override;
    void GameStalled(int32_t seat) override;
    void WorkerFailed(const std::string& message) override;
    void AnimationStarted() override;
    void FrameWanted() override;
    void SetBoardSize(int width, int height) override;
    uint64_t Id() const { return Id_; }

private:
    bool InWindowThread() const;
    // On the window thread: at once, if this view is still the one shown. From another thread:
    // handed to the window thread, which drops it if the view has gone by then.
    template <typename F> void NowOrLater(F apply);
    TMainForm& Form_;
    const uint64_t Id_;
};

} // namespace orv
