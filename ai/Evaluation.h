#pragma once
// The score of a move from the point of view of the seat that makes it: the only judgement of
// a position the computer player makes. It depends on the seat's number, the coordinates of
// the move's two holes and the variant (hint or computer), on nothing else of the board.
//
// Threads: pure functions of their arguments, writing only the move's Value; any thread.

#include "rules/GameCls.h"

#include <cstdint>

namespace orv {

// A hole seen by a seat: R is its progress (-8 at the tip of the seat's home point, 8 at the
// tip of its target), C its offset from the line through the two tips, in the board's doubled
// x units.
struct TSeatFrame {
    int32_t R, C;
};
TSeatFrame SeatFrame(int32_t seat, int32_t x, int32_t y);

// A score is FromPart + ToPart: what the origin contributes (its row, and for the computer
// the bonus for a lagging piece) and what the destination contributes given |C| of the origin.
// The look-ahead's score tables store the two parts apart.
int32_t FromPart(const TSeatFrame& from, bool forHint);
int32_t ToPart(int32_t absFromC, const TSeatFrame& to);

// Writes the move's score for the seat that makes it into move.Value.
void EvaluateMove(TMove& move, const TPlayer& seat, bool forHint);
void HintEvaluator(TMove& move, const TPlayer& seat);
void ComputerEvaluator(TMove& move, const TPlayer& seat);
// Calls the seat's own evaluator.
void Evaluate(TMove& move, const TPlayer& seat);

} // namespace orv
