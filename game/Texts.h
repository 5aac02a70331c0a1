#pragma once
// The board in words, for the screen reader and the quick keys: what a hole holds and is, a
// move, whose turn it is. Czech, short, UTF-8. No Qt, so that tests need no display.

#include "game/BoardState.h"

#include <cstdint>
#include <string>

namespace orv {

// What the board shows of one hole.
struct THoleFacts {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Seat = 0;      // whose piece stands here; 0: empty
    bool Selected = false; // that piece is the selection
    bool Marked = false;   // a destination of the selected piece
    bool HintFrom = false; // the best-move hint's piece
    bool HintTo = false;   // the best-move hint's destination
    int32_t HomeOf = 0;    // the playing seat that starts here, 0: none
    int32_t TargetOf = 0;  // the playing seat that must get here, 0: none
    bool operator==(const THoleFacts&) const = default;
};

// "(x,y)", as the replay's move list writes a hole.
std::string HoleCoordinates(int32_t x, int32_t y);
// The hole's coordinates, what it holds and what it is, for example
// "(1,-5) figurka hráče č. 1, vybraná, domov hráče č. 1, cíl hráče č. 4".
std::string HoleName(const THoleFacts& hole);
// A key that cannot move the cursor says where it stays: "Okraj, (12,4) prázdná".
std::string EdgeText(const THoleFacts& hole);
// "Hráč č. 1 táhl z (1,-5) přes (3,-3) na (5,-1)."; empty for no move.
std::string MoveText(const TShownMove& move);

// The replay's move list and steps. A row of the list: "Tah 12: z (2,6) na (0,4)"; `number`
// counts the moves from 1.
std::string ReplayRowText(int32_t number, TBoardPoint from, TBoardPoint to);
// The position after move `position` (-1: the start) of a replay of `moves` moves, `move` the
// one that led there: "Začátek hry.", "Tah 12: hráč č. 4 táhl z (2,6) na (0,4).", and after
// the last move " Konec hry." too.
std::string ReplayPositionText(int32_t position, int32_t moves, const TShownMove& move);
// A step past either end, which changes nothing: "Začátek hry." or "Konec hry.".
std::string ReplayEndText(bool atStart);

// An option of the menu with its state: "Animovat tahy, zapnuto" as the menu reads it, and
// "Animovat tahy: zapnuto." once it has been turned on.
std::string OptionName(const std::string& caption, bool on);
std::string OptionChangedText(const std::string& caption, bool on);

enum class TTurnState { NoGame, Person, Computer, Won, Stalled, Replay };
// Whose turn it is: "Na tahu je hráč č. 1." and the like.
std::string TurnText(TTurnState state, int32_t seat);

} // namespace orv
