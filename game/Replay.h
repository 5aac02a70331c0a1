#pragma once
// The replay controller: plays the moves of a finished game again from its start position, one
// at a time, forwards and backwards, on a board and view of its own. The source game is only
// read, and must not change while the replay lives (a finished game does not). Window thread
// only; all its seats are people's seats, so no worker ever starts.

#include "game/Game.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// One row of the replay window's move list.
struct TReplayRow {
    std::string Text;    // "Začátek hry" or "(x,y) --> (x,y)" (UTF-8)
    int32_t Tag = -1;    // the Position the row stands for
    int32_t Top = 0;     // pixel top within the list
    uint32_t Colour = 0; // fill behind a move's text: its mover's colour (0xRRGGBB), black for
                         // a move read from a file; unused for "Začátek hry"
    TBoardPoint From;    // the move's holes; unused for "Začátek hry"
    TBoardPoint To;
};

class TReplay : public TGame {
public:
    // The moves of the source's History become Undone, the first move last.
    explicit TReplay(const TGame& source);

    // Seats as people, on the squares where the source's game began, and the first turn to
    // the seat that moved first. For a game begun with AddPlayer these are the home points and
    // the lowest seat; a loaded game may have begun elsewhere.
    void SetUpReplaySeats();
    bool StepForward();
    bool StepBack();
    // Steps until Position equals target, kept within -1 .. number of moves - 1.
    void GoToPosition(int32_t target);
    // The rows of the move list, top to bottom, for labels `labelHeight` pixels high: the start
    // row, then every move of the game in game order, whatever the current Position. Colours
    // come from the linked view.
    std::vector<TReplayRow> ReplayRows(int32_t labelHeight) const;

    // The move the board stands after: -1 at the start, the number of moves - 1 at the end.
    int32_t Position() const { return Position_; }

protected:
    int32_t NextTurn() ORV_REQUIRES(StateLockRef()) override;

private:
    // Tells the view the seat to move after a step.
    void ShowSeatToMove();

    const TGame& Source_;
    int32_t Position_ = -1;
};

} // namespace orv
