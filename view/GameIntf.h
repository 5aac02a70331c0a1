#pragma once
// The board view: the state of game/BoardState.h plus the pictures, the drawing of a frame,
// the translation of mouse presses into board coordinates and the victory fireworks.
//
// Threads: construction, drawing, clicks and fireworks run in the window thread. The state
// operations may also arrive from a computer worker; RenderFrame takes the same lock, so a frame
// sees each of them whole or not at all. Nothing is loaded, created or scaled while drawing.

#include "game/BoardState.h"
#include "platform/Bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class QPainter;
class QRect;

namespace orv {

// Window-side needs of the view beyond IViewHost.
class IBoardHost : public IViewHost {
public:
    // `width` x `height` is the board picture's size: the window makes its client area that
    // wide and that high plus its status bar. Called in the window thread, during construction.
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

// A board coordinate (x, y) as the game controller takes it.
struct TBoardPoint {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TBoardPoint&) const = default;
};

// The pictures of one skin.
struct TSkinPictures {
    TBitmap Piece;         // ANDed: white margin, the seat's colour in the centre pixel
    TBitmap SelectedPiece; // copied opaque
    TBitmap Marker;        // ORed: black margin
    // The last move: the hole it left and those it landed on on its way (ANDed), a dot of its
    // trail between two holes and the ring round the hole it reached (ORed).
    TBitmap LastFrom;
    TBitmap LastVia;
    TBitmap LastTrail;
    TBitmap LastTo;
    TBitmap Travelling; // ORed over the travel mask
};

class TBoardIntf : public TBoardState {
public:
    // Loads the 50 pictures from `graphicsDir` (ending in a separator) and asks the host to size
    // the window for the board. A missing or unreadable picture throws EInOutError naming the
    // file; what was loaded is freed. `host` may be null (tools and tests).
    TBoardIntf(IBoardHost* host, const std::string& graphicsDir);
    ~TBoardIntf() override;

    // Composes the frame under Lock() and transfers it to `target` at (0, 0) in one copy.
    void RenderFrame(QPainter& target);
    // Composes the frame under Lock() without transferring it; Frame() then holds it. Takes the
    // pending frame request (FrameRequested() is false afterwards until the next change).
    void ComposeFrame();
    // Fills `rect` with the colour of the seat to move (black before the first seat).
    void DrawStatusPanel(QPainter& painter, const QRect& rect) const;

    // A press at pixel (x, y) of the client area: lands a travelling piece, hands the hole under
    // it to Game->HandleClick and disables Redo when that made a move and passed the turn.
    // Window thread only.
    void ClickAtPixel(int32_t x, int32_t y);
    // The board coordinate a press at (x, y) selects, or none: in the band between two rows or
    // where no hole can be (odd sum). Uses CentreX/Y, PitchX/Y and Tolerance.
    std::optional<TBoardPoint> HoleAtPixel(int32_t x, int32_t y) const;

    // The fireworks; window thread only, while Winner is not 0. Both request a frame while
    // particles live.
    void LaunchFirework();
    void AdvanceFireworks();

    int32_t FrameWidth() const { return Frame_.Width(); }
    int32_t FrameHeight() const { return Frame_.Height(); }
    const TBitmap& Frame() const { return Frame_; }
    const TBitmap& Background() const { return Background_; }

    int32_t CentreX = 0;
    int32_t CentreY = 0;
    int32_t PitchX = 0;                   // 22, set by the window after construction
    int32_t PitchY = 0;                   // 30, likewise
    int32_t Tolerance = 0;                // 13, likewise
    std::array<TFirework, 6> Fireworks{}; // 1..5

    // Where the travelling piece's centre is drawn `elapsed` into its travel, in frame pixels:
    // hop by hop along its way, each hop easing out of one hole and into the next, a jump
    // arching over the piece it passes. Called under Lock().
    std::pair<int32_t, int32_t> TravelPixel(const TMoveAnimation& travel,
                                            TViewClock::duration elapsed) const;

private:
    void Compose();
    void DrawLastMove();

    // Destroyed in reverse: the skins' pictures, then Frame, then Background.
    TBitmap Background_;
    TBitmap Frame_;
    std::array<TSkinPictures, 7> Pictures_; // skins 1..6
    TBitmap TravelMask_;                    // ANDed under every travelling piece
};

} // namespace orv
