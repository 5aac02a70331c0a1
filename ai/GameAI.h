#pragma once
// Scoring of moves and the computer's choice of a move.
//
// Threads: these run on the computer worker's thread during a computer turn and on the window
// thread for the hint; callers keep one thread at a time on a board and its seats.

#include "ai/Position.h"
#include "rules/GameCls.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace orv {

// The three constants that products are rounded with.
enum class TFactor { Half, TwoFifths, ThreeTenths };

// Round(n x f): the product rounded to a 64-bit significand (as 80-bit extended precision
// would), then to the nearest integer with halves to even. Computed with integers, so the
// result is the same on every compiler and processor.
int32_t RoundProduct(int32_t n, TFactor f);

// Writes the move's score for the seat that makes it into move.Value.
void EvaluateMove(TMove& move, const TPlayer& seat, bool forHint);
void HintEvaluator(TMove& move, const TPlayer& seat);
void ComputerEvaluator(TMove& move, const TPlayer& seat);
// Calls the seat's own evaluator.
void Evaluate(TMove& move, const TPlayer& seat);

// The best move of `seat`, ties broken with the program's random generator. Refills the seat's
// own move list with all its scored moves. No legal move: std::nullopt.
std::optional<TMove> ChooseMove(TPlayer& seat);

// Look-ahead. At the root slot: the chosen move of the seat to move (nullopt when it has no
// legal move, or when `stop` was raised during the search). At another slot: a move without
// holes carrying only the averaged Value. The board is as before when it returns.
std::optional<TMove> SearchMove(const TSeatSlots& seats, int32_t index, int32_t root, int32_t depth,
                                TBoard& board, const std::atomic<bool>* stop = nullptr);

} // namespace orv
