#pragma once
// How far a seat still has to go: the least number of single steps that would bring its ten
// pieces into its target point on an otherwise empty board, with the best assignment of pieces
// to target holes. Jumps are ignored, so a move lowers it by at most the length of its way and
// it is 0 exactly when the seat has won. The course of a game (game/Course.h) is told in it.
//
// Threads: pure functions over a table built once on first use; any thread.

#include "rules/BoardPoint.h"

#include <array>
#include <cstdint>

namespace orv {

class TPlayer;

// The number of single steps between two holes of the star, on the empty board. Both must be
// holes (rules/Star.h, IsHole).
int32_t StepDistance(TBoardPoint from, TBoardPoint to);

// The distance to the goal of seat `seat` (1..6) with its pieces on `pieces`, ten holes in any
// order.
int32_t GoalDistance(int32_t seat, const std::array<TBoardPoint, 10>& pieces);

// The same for a seat with its ten pieces on its board.
int32_t GoalDistance(const TPlayer& seat);

} // namespace orv
