#pragma once
// What the window shows of a game, without pictures: piece sprites, target markers, the seat to
// move, the winner, whether board clicks are accepted, and the availability of the six game
// commands. The game controller reports every visible change through the operations below; the
// board view (view/GameIntf.h) adds pictures, drawing, hit-testing and fireworks on top.
// The state knows nothing of the controller: what undo and redo allow comes with the
// operations that switch the commands.
//
// Threads: operations arrive from the window thread and from a computer worker. Each one changes
// the tables (TBoardPicture) under Lock(), and the drawing copies them under it, so a frame sees
// an operation whole or not at all; the tables are private, and Clang's thread-safety analysis
// checks that nothing reads them without the lock (the order of the locks: game/Game.h).
// Changes of window controls go to the host (game/IViewHost.h), which hands them to the window
// thread.

#include "diagnostics/Locks.h"
#include "game/IViewHost.h"
#include "rules/BoardPoint.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace orv {

struct TSpriteSlot {
    bool Used = false;
    int32_t Look = 0; // skin 1..6; raised by 6 while shown selected
    int32_t X = 0;
    int32_t Y = 0;
};

struct TMarkerSlot {
    bool Used = false;
    int32_t Skin = 0;
    int32_t X = 0;
    int32_t Y = 0;
};

// The holes a move passes, its origin first and its destination last. A chain lands on at most
// the 36 holes of its origin's jump lattice, so 37 entries hold any way.
struct TMoveWay {
    int32_t Count = 0;
    std::array<TBoardPoint, 37> Holes{};
    void Add(int32_t x, int32_t y) {
        if (Count < static_cast<int32_t>(Holes.size()))
            Holes[static_cast<std::size_t>(Count++)] = {x, y};
    }
    const TBoardPoint& operator[](int32_t i) const { return Holes[static_cast<std::size_t>(i)]; }
    bool operator==(const TMoveWay& o) const {
        if (Count != o.Count)
            return false;
        for (int32_t i = 0; i < Count; ++i)
            if (!((*this)[i] == o[i]))
                return false;
        return true;
    }
};

// A move as the board shows it: who made it (its seat and that seat's skin) and its way.
// Seat 0: no move.
struct TShownMove {
    int32_t Seat = 0;
    int32_t Skin = 0;
    TMoveWay Way;
    bool operator==(const TShownMove&) const = default;
};

using TViewClock = std::chrono::steady_clock;

// A played move travelling along its way; the piece's sprite already stands at the end.
struct TMoveAnimation {
    bool Active = false;
    TShownMove Move;
    TViewClock::time_point Start{};
    TViewClock::duration Length{};
};

// How long a played move travels: HopTime per hop, at most 400 ms for a person's move, and at
// most half of `pauseMs`, the computer's pause, where a computer made the move or is to make
// the next one (so the piece has arrived long before that next move comes); pauseMs < 0: no
// computer is involved.
inline constexpr std::chrono::milliseconds HopTime{150};
std::chrono::milliseconds AnimationLength(int32_t hops, bool personsMove, int32_t pauseMs);

// The tables of a board as the frame shows them. Indices follow the game's numbering: seats
// 1..6, sprite slots 1..10, marker slots 1..121; index 0 is unused. A view keeps them behind its
// lock; drawing, the window and the tests read a copy (TBoardState::Snapshot).
struct TBoardPicture {
    std::array<std::array<TSpriteSlot, 11>, 7> Sprites{};
    std::array<TMarkerSlot, 122> Markers{};
    int32_t Winner = 0;
    int32_t CurrentSeat = 0;
    bool InputEnabled = false;
    std::array<uint32_t, 7> SeatColours{}; // 0xRRGGBB, from the view's pictures
    TShownMove LastMove;                   // the last move made on the board
    TMoveAnimation Animation;
    bool ShowLastMove = false;
    bool AnimateMoves = false;
};

class TBoardState {
public:
    // `host` (the main window, not owned) may be null: tools and tests. `seatColours` are the
    // colours of seats 1..6; a view with pictures sets its own before any operation arrives.
    explicit TBoardState(IViewHost* host = nullptr, const std::array<uint32_t, 7>& seatColours = {})
        : Host_(host) {
        Shown_.SeatColours = seatColours;
    }
    virtual ~TBoardState() = default;
    TBoardState(const TBoardState&) = delete;
    TBoardState& operator=(const TBoardState&) = delete;

    void AddPieceSprite(int32_t x, int32_t y, int32_t seat, int32_t skin);
    void MovePieceSprite(int32_t seat, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
    void HighlightPiece(int32_t seat, int32_t x, int32_t y);
    // Shows every piece of every seat unselected (undo and redo drop the selection).
    void ClearHighlight();
    void AddTargetMarker(int32_t skin, int32_t x, int32_t y);
    void ClearTargetMarkers();
    // Undo and Redo are offered while input is on and the controller's lists allow them
    // (CanUndo, CanRedo).
    void SetInputEnabled(bool enabled, bool canUndo = false, bool canRedo = false);
    void SetCurrentSeat(int32_t seat);
    void ShowWinner(int32_t seat);
    // The seat's colour as 0xRRGGBB; black (0) for seat 0.
    uint32_t SeatColour(int32_t seat) const;

    // The seat to move has no legal move: input off, the host is told. The game commands go
    // off, except for a person to move: saving, and undo and redo as the lists allow, stay, so
    // that the person can take moves back.
    void ShowStalled(int32_t seat, bool personToMove = false, bool canUndo = false,
                     bool canRedo = false);
    // A computer turn failed; passed on to the host.
    void ReportWorkerFailure(const std::string& message);

    // The window's two options for showing moves; both off in a fresh view. Turning the
    // animation off lands a travelling piece at once. Without the pictures they need
    // (MoveDisplayAvailable false) both stay off whatever is asked.
    void SetMoveDisplay(bool showLastMove, bool animateMoves);
    // Whether the last move and a travelling piece can be shown at all. Fixed at construction.
    bool MoveDisplayAvailable() const { return MoveDisplayAvailable_; }
    // A move made in play (a person's or the computer's second click): moves the sprite from
    // the way's first hole to its last as MovePieceSprite does, records the move as the last
    // move and, with animations on, sets the piece travelling. All in one step, so no frame
    // shows the piece at its destination before it sets out. The travel lasts
    // AnimationLength(hops, personsMove, pauseMs).
    void MovePlayed(const TShownMove& move, bool personsMove, int32_t pauseMs);
    // The last move after undo, redo, loading or a replay step (Seat 0: none). Lands a
    // travelling piece.
    void SetLastMove(const TShownMove& move);
    // Lands a travelling piece at once (a click on the board).
    void EndAnimation();
    // Whether a piece is still travelling by the clock.
    bool IsAnimating() const;
    // The time that animations run on; tests set their own. It is called under Lock(), so it
    // must not call back into the view.
    void SetClock(std::function<TViewClock::time_point()> clock);

    TCommandStates Commands() const;
    bool IsInputEnabled() const;
    // The winning seat, 0 while nobody has won; what the window's timer asks at every tick.
    int32_t Winner() const;
    // A copy of the tables taken under Lock(): one operation is in it whole or not at all.
    TBoardPicture Snapshot() const;
    // The host given at construction.
    IViewHost* Host() const { return Host_; }

    // Something the frame shows has changed: the window composes and copies a new frame at its
    // next tick. Every operation above that changes the tables calls it; so may anything else
    // that changes the picture (fireworks, animations). Any thread, with or without Lock().
    void RequestFrame() {
        ++Changes_;
        if (!FrameRequested_.exchange(true) && Host_ != nullptr)
            Host_->FrameWanted();
    }
    bool FrameRequested() const { return FrameRequested_; }
    // Counts the frame requests: while it stays the same, nothing the board shows has changed
    // (what is read from the tables may be kept). Any thread.
    uint64_t ChangeCount() const { return Changes_; }

protected:
    // Taken by every operation above and by the drawing; held by nothing that calls out of the
    // view but FrameWanted and the clock. Only the view itself takes it: everybody else reads
    // through Snapshot and the queries. The lock order is in game/Game.h.
    TMutex& Lock() const ORV_RETURN_CAPABILITY(Lock_) { return Lock_; }
    // For the drawing, under Lock(): takes the pending frame request (one made after this is
    // drawn by the frame after), lands a travelling piece whose time is up, and copies the
    // tables. `elapsed` is how long the piece still travelling has been on its way.
    TBoardPicture TakeFrame(TViewClock::duration& elapsed) ORV_REQUIRES(Lock_);
    // The tables, for the view's own operations that run under Lock() and read them in place.
    const TBoardPicture& ShownLocked() const ORV_REQUIRES(Lock_) { return Shown_; }
    // The seats' colours from the view's pictures, set at construction.
    void SetSeatColours(const std::array<uint32_t, 7>& colours);

    // Set by a view built without the pictures of the last move and the travelling piece,
    // before any operation arrives.
    bool MoveDisplayAvailable_ = true;

private:
    void Notify(const TCommandStates& states) const;
    // MovePieceSprite's change of the table.
    void MoveSprite(int32_t seat, int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
        ORV_REQUIRES(Lock_);

    IViewHost* const Host_; // the main window, not owned
    mutable TMutex Lock_;
    TBoardPicture Shown_ ORV_GUARDED_BY(Lock_);
    TCommandStates Commands_ ORV_GUARDED_BY(Lock_);
    std::function<TViewClock::time_point()> Clock_ ORV_GUARDED_BY(Lock_) = [] {
        return TViewClock::now();
    };
    std::atomic<bool> FrameRequested_{true}; // a new view has never been drawn
    std::atomic<uint64_t> Changes_{0};
};

} // namespace orv
