#pragma once
// The host of a board view: what the view (TBoardState, and the view built on it) reports as
// the game goes, to the window or to whatever else watches a game. Qt-free, so that the
// controller, the command-line tool and the tests can watch a game as the window does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// The six commands whose availability the view switches.
enum class TCommand : int { Load = 0, Save, Undo, Redo, Hint, Replay };

struct TCommandStates {
    std::array<bool, 6> Enabled{};
    bool operator[](TCommand c) const { return Enabled[static_cast<std::size_t>(c)]; }
    bool& operator[](TCommand c) { return Enabled[static_cast<std::size_t>(c)]; }
    bool operator==(const TCommandStates&) const = default;
};

struct TShownMove; // game/BoardState.h

// Implemented for the main window by the view's host (TViewHost, ui/session/ViewHost.h, through
// the view's IBoardHost), by orvanta-cli's self-play, and by the benchmarks' and the tests' hosts.
// Called on any thread, never under the view's lock (but for FrameWanted), and must not block:
// the window applies the change in its own thread.
class IViewHost {
public:
    virtual ~IViewHost() = default;
    virtual void CommandsChanged(const TCommandStates& states) = 0;
    // Repaint the colour panel of the status bar and clear its text panel.
    virtual void SeatChanged(int32_t seat) = 0;
    // The seat to move has no legal move: the game stops without a winner.
    virtual void GameStalled(int32_t seat) = 0;
    // A computer turn ended in an error (for example a log file that cannot be written).
    virtual void WorkerFailed(const std::string& message) = 0;
    // A played move has set out across the board: frames are wanted until it arrives.
    virtual void AnimationStarted() {}
    // A frame is wanted where none was (RequestFrame): the window's timer, which sleeps while
    // nothing changes, wakes. The one call that may come under the view's lock; it only posts.
    virtual void FrameWanted() {}
    // A move was made in play (a person's or the computer's), for the screen reader.
    virtual void MoveMade(const TShownMove& move) { (void)move; }
};

} // namespace orv
