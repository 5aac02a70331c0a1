#pragma once
// The computer's choice of a move: the best immediate move, and the look-ahead. The scores
// they compare come from ai/Evaluation.h.
//
// Threads: these run on the computer worker's thread during a computer turn and on the window
// thread for the hint; callers keep one thread at a time on a board and its seats.

#include "ai/Evaluation.h"
#include "ai/Position.h"
#include "rules/GameCls.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace orv {

// The best move of `seat`, ties broken with the program's random generator: one draw below 2
// at every move whose score equals the choice so far, the first move included. Refills the
// seat's own move list with all its scored moves in generation order. No legal move:
// std::nullopt (the caller decides what happens; nothing is drawn).
std::optional<TMove> ChooseMove(TPlayer& seat);

// How a look-ahead from the root slot of two cycles or more, or of one cycle with three seats
// or more, spends its effort: on how many threads the root's moves are searched (0: one per
// hardware thread) and whether positions met again are looked up instead of searched again
// (two seats only). The result, the root seat's move list and the draws are the same whatever
// is chosen. One thread without the table is the plain search in one pass; so is always a
// single cycle of two seats (the new-game dialog's high strength).
//
// AnswerOnly: the caller needs the move and its value, nothing else (the command-line
// analysis). The draws are then not made and the root seat's move list is left as it was,
// and with two seats a move of the root seat, at the root or below it, is not searched where
// a bound shows that it cannot beat the choice so far (ai/NodeSearch.h, ai/RootSplit.h): the
// move and the value stay those of the plain search.
struct TSearchProgress;
struct TSearchEffort {
    unsigned Threads = 0;
    bool Transpositions = true;
    TSearchProgress* Progress = nullptr; // when given, the search reports how far it is
    bool AnswerOnly = false;
};

// How far a look-ahead (or a move count) from the root has come, for a progress line: the
// root's moves to explore and those done, and the same for the finer units of work the moves
// are split into (a root move's replies, or the root seat's next moves after each reply;
// else the moves themselves). Written by the search's threads, read by anyone.
struct TSearchProgress {
    std::atomic<uint32_t> Moves{0}, MovesDone{0};
    std::atomic<uint64_t> Items{0}, ItemsDone{0};
};

// Look-ahead for the seat in slot `root`, starting at slot `index` with `depth` cycles left.
// At the root slot: the first move with the greatest final score (nullopt when the seat has no
// legal move, or when `stop` was raised during the search). At another slot: a move without
// holes carrying only the averaged Value. Without a cycle left it is ChooseMove of that slot.
//
// The search runs on a private compact copy of the position: `board` and the pieces are only
// read. Afterwards the root seat's own move list is as the last closing ChooseMove of the
// search leaves it, and the generator has made the same draws as those ChooseMove calls
// would (their results cannot change the outcome). `stop` is looked at in every position.
// After a stop the root seat's move list is unspecified. Slots must hold seats with ten pieces
// each on `board`; the root slot must hold a seat.
std::optional<TMove> SearchMove(const TSeatSlots& seats, int32_t index, int32_t root, int32_t depth,
                                TBoard& board, const std::atomic<bool>* stop = nullptr,
                                const TSearchEffort& effort = {});

} // namespace orv
