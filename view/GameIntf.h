#pragma once
// The board view: the state of game/BoardState.h plus the pictures, the drawing of a frame,
// the translation of mouse presses into board coordinates and the victory fireworks.
//
// Threads: construction, drawing, clicks and fireworks run in the window thread. The state
// operations may also arrive from a computer worker; the drawing copies the tables under the
// same lock and composes from the copy, so a frame sees each of them whole or not at all.
// Nothing is loaded or scaled while drawing; the first frame at a scale makes the layer that the
// later ones start from (platform/FramePlan.h).

#include "game/BoardState.h"
#include "game/IViewHost.h"
#include "game/Texts.h"
#include "platform/Bitmap.h"
#include "platform/FramePlan.h"
#include "rules/HoleGrid.h"
#include "view/BoardCursor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QRect;

namespace orv {

class TGame;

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

// The pictures of one skin.
struct TSkinPictures {
    TPicture Piece;         // ANDed: white margin, the seat's colour in the centre pixel
    TPicture SelectedPiece; // copied opaque
    TPicture Marker;        // ORed: black margin
    // The last move: the hole it left and those it landed on on its way (ANDed), a dot of its
    // trail between two holes and the ring round the hole it reached (ORed).
    TPicture LastFrom;
    TPicture LastVia;
    TPicture LastTrail;
    TPicture LastTo;
    TPicture Travelling; // ORed over the travel mask
};

class TBoardIntf : public TBoardState {
public:
    // Loads the pictures from `graphicsDir` (ending in a separator) and asks the host to size
    // the window for the board. The nineteen of the board and its pieces must be there: a
    // missing or unreadable one throws EInOutError naming the file; what was loaded is freed.
    // The 31 of the last move and the travelling piece are a set on top: unless all of them
    // load, the view has none of them and MoveDisplayAvailable() is false. `host` may be null
    // (tools and tests). The pictures' 2x versions are loaded too; unless every loaded picture
    // has one, the view draws at 1x only.
    TBoardIntf(IBoardHost* host, const std::string& graphicsDir);
    ~TBoardIntf() override;

    // Whether `graphicsDir` holds the files of the last move and the travelling piece, by name:
    // what the window can tell before any view is built.
    static bool HasMoveDisplayPictures(const std::string& graphicsDir);

    // Composes the frame and transfers it to `target` at (0, 0). On a device of pixel ratio
    // above 1 the frame is composed from the 2x pictures (when there are any) and covers the
    // same logical area with twice the pixels. Where the frame's pixels are the device's
    // (ratio 1, or 2 with the 2x pictures), each band of rows goes over as soon as it is
    // composed, with the same pixels as the whole frame would give.
    void RenderFrame(QPainter& target);
    // Composes the frame at `scale` (1, or 2 with HasDoubleSize()) from a copy of the tables
    // taken under Lock(), without transferring it; Frame(scale) then holds it. Takes the
    // pending frame request
    // (FrameRequested() is false afterwards until the next change).
    void ComposeFrame(int32_t scale = 1);
    // Every picture has its 2x version: frames can be composed at scale 2.
    bool HasDoubleSize() const { return !Frame2_.IsEmpty(); }
    // Fills `rect` with the colour of the seat to move (black before the first seat).
    void DrawStatusPanel(QPainter& painter, const QRect& rect) const;

    // A press at pixel (x, y) of the client area: lands a travelling piece and hands the hole
    // under it to the game's HandleClick, whose turn start switches the commands. No result:
    // LastClickResult() tells the window what the press did. Window thread only.
    void ClickAtPixel(int32_t x, int32_t y);
    // What the last press of ClickAtPixel or ClickHole did: HandleClick's result, or 0 when it
    // went nowhere. Window thread only, for what is spoken after a mouse press.
    int32_t LastClickResult() const { return LastClickResult_; }
    // The board coordinate a press at (x, y) selects, or none: in the band between two rows or
    // where no hole can be (odd sum). Uses the centre and the hole grid.
    std::optional<TBoardPoint> HoleAtPixel(int32_t x, int32_t y) const;

    // A press on `hole`, from the keyboard or a drop: lands a travelling piece and, while input
    // is on, hands the hole to the game's HandleClick. Its result, or 0 when the press went
    // nowhere. Window thread only.
    int32_t ClickHole(TBoardPoint hole);

    // The keyboard cursor, under Lock(); a fresh view has it on the centre hole, not shown.
    // Every change of what the frame shows requests a frame. Window thread.
    TBoardPoint CursorHole() const;
    bool CursorShown() const;
    // Drawn only while the board has the keyboard focus and the keyboard was used last.
    void ShowCursor(bool shown);
    // False when the cursor stays where it was.
    bool StepCursor(TCursorStep step);
    bool MoveCursorTo(TBoardPoint hole);
    // A piece dragged with the mouse: the piece on `hole` is drawn with its centre at the 1x
    // pixel (px, py), over everything but the fireworks, until EndDrag. Nothing happens when no
    // piece stands there.
    void DragPiece(TBoardPoint hole, double px, double py);
    void EndDrag();
    // The holes holding a target marker.
    std::vector<TBoardPoint> MarkedHoles() const;
    // What the board shows of each of the 121 holes, in reading order (ReadingOrderHoles).
    // `hint` holds the hint's piece and destination when one is shown. The home and target
    // points told are those of the seats that have pieces on the board.
    std::vector<THoleFacts> DescribeHoles(const std::array<TBoardPoint, 2>* hint = nullptr) const;

    // The fireworks; window thread only, while Winner is not 0. Both request a frame while
    // particles live.
    void LaunchFirework();
    void AdvanceFireworks();

    // The frame's logical size, that of the 1x background, at either scale.
    int32_t FrameWidth() const { return Frame_.Width(); }
    int32_t FrameHeight() const { return Frame_.Height(); }
    // The frame last composed at `scale`. RenderFrame hands the frame to the window band by
    // band without keeping it whole: it is drawn from the same drawings on the first reading.
    const TBitmap& Frame(int32_t scale = 1) const;
    const TBitmap& Background() const { return Background_.Single(); }

    // The centre hole's pixel: the middle of the 1x frame, fixed by the background.
    int32_t CentreX() const { return CentreX_; }
    int32_t CentreY() const { return CentreY_; }
    // The hole grid the window lays over the picture (rules/HoleGrid.h), set after
    // construction; until then every pitch is 0 and no press finds a hole.
    void SetHoleGrid(const THoleGrid& grid) { Grid_ = grid; }
    int32_t PitchX() const { return Grid_.PitchX; }
    int32_t PitchY() const { return Grid_.PitchY; }
    int32_t Tolerance() const { return Grid_.Tolerance; }
    // The controller that board presses go to; not owned, may be null.
    void SetGame(TGame* game) { Game_ = game; }

    // The bursts, 1..5 (slot 0 unused). SetFirework puts burst `burst` (1..5) in as it is,
    // particles and count, and requests a frame: for tests that start from a chosen sky.
    const std::array<TFirework, 6>& Fireworks() const { return Fireworks_; }
    void SetFirework(int32_t burst, const TFirework& firework);

    // Where the travelling piece's centre is drawn `elapsed` into its travel, in 1x frame
    // pixels: hop by hop along its way, each hop easing out of one hole and into the next, a
    // jump arching over the piece it passes.
    std::pair<double, double> TravelPixel(const TMoveAnimation& travel,
                                          TViewClock::duration elapsed) const;

private:
    int32_t LastClickResult_ = 0; // window thread only
    struct TDrag {
        int32_t Seat = 0; // 0: no drag
        TBoardPoint From;
        double X = 0;
        double Y = 0;
    };
    // What a frame shows, copied under Lock(): the tables and the view's own keyboard cursor
    // and dragged piece.
    struct TFrameContent {
        TBoardPicture Board;
        TViewClock::duration Elapsed{}; // of the travelling piece
        TBoardPoint Cursor;
        bool CursorShown = false;
        TDrag Drag;
    };

    // The centre of `hole` in 1x frame pixels.
    std::pair<double, double> HolePixel(const TBoardPoint& hole) const;
    using TBandDone = TFramePlan::TBandDone;
    // ComposeFrame, handing the frame to `finished` (when set) band by band from the top in
    // place of drawing it into Frame().
    void ComposeFrame(int32_t scale, const TBandDone& finished);
    // Works out the drawings of `content` at `scale` and makes them, into the frame or band by
    // band into `finished` (when set); needs no lock.
    void Compose(const TFrameContent& content, int32_t scale, const TBandDone& finished);
    void DrawLastMove(TFramePlan& frame, const TShownMove& last, int32_t scale);
    void DrawCursor(TFramePlan& frame, const TBoardPoint& hole, int32_t scale);

    // Destroyed in reverse: the skins' pictures, then the frames, then Background.
    TPicture Background_;
    // The frames, drawn from Plan_ on their first reading after RenderFrame (Frame()).
    mutable TBitmap Frame_;
    mutable TBitmap Frame2_;                // the frame at scale 2; empty without 2x pictures
    std::array<TSkinPictures, 7> Pictures_; // skins 1..6
    TPicture TravelMask_;                   // ANDed under every travelling piece
    TBoardCursor Cursor_ ORV_GUARDED_BY(Lock());
    bool CursorShown_ ORV_GUARDED_BY(Lock()) = false;
    TDrag Drag_ ORV_GUARDED_BY(Lock());
    // Window thread only, like the presses and the fireworks.
    int32_t CentreX_ = 0;
    int32_t CentreY_ = 0;
    THoleGrid Grid_{0, 0, 0};
    std::array<TFirework, 6> Fireworks_{}; // 1..5
    TGame* Game_ = nullptr;
    // Window thread only: the drawings of the frame last composed and the scale of the frame
    // they hold that is not drawn yet (0: none).
    mutable TFramePlan Plan_;
    mutable int32_t Unmade_ = 0;
};

} // namespace orv
