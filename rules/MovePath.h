#pragma once
// The way a piece travels in one move: the holes it stands on, from its origin to its
// destination. The move itself records only the two ends; the board view uses the way to show
// and to animate a move.
//
// Threads: reads the board only; the caller keeps other threads from changing it meanwhile.

#include "rules/GameCls.h"

#include <vector>

namespace orv {

// The holes of the move from -> to in order, both ends included: {from, to} for a step, or a
// shortest chain of single jumps, each over an occupied neighbour into the empty hole behind
// it. The board may show the position before the move or the one after it: `from` counts as
// occupied (the moving piece) and `to` as empty. Empty when no step or chain leads there; a
// chain is searched breadth-first with the directions in order 1 to 6, so the way is always
// the same for the same position.
std::vector<const TNode*> FindMovePath(const TNode* from, const TNode* to);

} // namespace orv
