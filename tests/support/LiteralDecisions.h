#pragma once
// The plain reference's decisions from a saved game's position, as the controller's computer
// makes them: each seat to move in turn looks ahead to the depth of its stored control type,
// drawing from the current random source. The tests of a loaded game hold the CLI's and the
// window's decisions against them.

#include "game/SaveFormat.h"
#include "tests/support/AiFixture.h"
#include "tests/support/LiteralAI.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orv::testing {

// FX FY TX TY VALUE, as orvanta-cli prints a decision.
using TDecision = std::array<int32_t, 5>;

// Up to `count` decisions from `game`, each played before the next; fewer when a seat to move
// has no move.
inline std::vector<TDecision> LiteralDecisions(const TSavedGame& game, int count) {
    std::vector<int> numbers;
    std::vector<uint8_t> controls;
    for (const TSavedSeat& s : game.Seats) {
        numbers.push_back(s.Number);
        controls.push_back(static_cast<uint8_t>(s.ControlType));
    }
    TTable t(numbers, controls, /*startLayouts=*/false);
    for (const TSavedSeat& s : game.Seats)
        for (const TSavedSquare& p : s.Pieces)
            t.Seat(s.Number).AddPieceAt(p.X, p.Y);
    std::vector<TDecision> decisions;
    int toMove = game.CurrentSeat;
    for (int i = 0; i < count; ++i) {
        const std::unique_ptr<TMove> m = literal::SearchMove(t.Slots, toMove - 1, toMove - 1,
                                                             t.Seat(toMove).SearchDepth, t.Board);
        if (m == nullptr)
            break;
        decisions.push_back({m->From->X, m->From->Y, m->To->X, m->To->Y, m->Value});
        t.Board.RelocatePiece(m->From, m->To);
        toMove = t.NextSeat(toMove);
    }
    return decisions;
}

} // namespace orv::testing
