#pragma once
// The replay controller: plays the moves of a finished game again from its start position, one
// at a time, forwards and backwards, on a board and view of its own. The source game is only
// read. Window thread only; all its seats are people's seats, so no worker ever starts.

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
    uint32_t Colour = 0; // fill behind the text: the mover's seat colour (0xRRGGBB)
};

class TReplay : public TGame {
public:
    explicit TReplay(const TGame& source);

    void SetUpReplaySeats();
    int32_t NextTurn() override;
    bool StepForward();
    bool StepBack();
    void GoToPosition(int32_t target);
    // The rows of the move list, top to bottom, for labels `labelHeight` pixels high. Call at
    // the start position (before any step); colours come from the linked view.
    std::vector<TReplayRow> ReplayRows(int32_t labelHeight) const;

    const TGame* Source;
    int32_t Position = -1;
};

} // namespace orv
