#pragma once
// The board view: the state of game/BoardState.h plus the pictures, the drawing of a frame,
// the translation of mouse presses into board coordinates and the victory fireworks.
//
// Threads: construction, drawing, clicks and fireworks run in the window thread. The state
// operations may also arrive from a computer worker; RenderFrame takes the same lock.

#include "game/BoardState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QPainter;
class QRect;

namespace orv {

class TBitmap;

// Window-side needs of the view beyond IViewHost.
class IBoardHost : public IViewHost {
public:
    // Make the window's client area this size (board picture plus status bar).
    virtual void SetBoardSize(int width, int height) = 0;
};

struct TParticle {
    bool Active = false;
    int32_t SpeedX = 0;
    int32_t SpeedY = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Life = 0;
};

struct TFirework {
    std::array<TParticle, 71> Particles{}; // 1..70
    int32_t ActiveCount = 0;
};

class TBoardIntf : public TBoardState {
public:
    // Loads the 19 pictures from `graphicsDir` (ending in a separator) and asks the host for
    // the client size. A missing or unreadable picture throws EInOutError naming the file; what
    // was loaded is freed.
    TBoardIntf(IBoardHost* host, const std::string& graphicsDir);
    ~TBoardIntf() override;

    // Composes the frame and transfers it to `target` at (0, 0) in one copy.
    void RenderFrame(QPainter& target);
    // Fills `rect` with the colour of the seat to move (black before the first seat).
    void DrawStatusPanel(QPainter& painter, const QRect& rect) const;
    void ClickAtPixel(int32_t x, int32_t y);
    void LaunchFirework();
    void AdvanceFireworks();

    int32_t FrameWidth() const;
    int32_t FrameHeight() const;

    int32_t CentreX = 0;
    int32_t CentreY = 0;
    int32_t PitchX = 0;
    int32_t PitchY = 0;
    int32_t Tolerance = 0;
    std::array<TFirework, 6> Fireworks{}; // 1..5

    // (see view/GameIntf.cpp for the pictures)
};

} // namespace orv
