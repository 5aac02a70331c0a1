#pragma once
// Move-generation count for checking and timing the rules: the number of move sequences of a
// given length that the present seats can play in turn order, every generated move counted and
// no win test made.
//
// Threads: reads and temporarily changes the seats' board; the caller keeps other threads away
// from it meanwhile. The position is as before when it returns.

#include "ai/GameAI.h"

#include <cstdint>

namespace orv {

// Sequences of `depth` moves starting with seat `seatToMove` (1..6, must be present), the turn
// passing to the next present seat after each move. depth 0 counts the empty sequence (1).
// Every present seat must have its ten pieces on the board of the seat to move. `progress`,
// when given, counts the first move's alternatives done; `stop`, when raised, ends the count
// soon with a meaningless total.
uint64_t Perft(const TSeatSlots& seats, int32_t seatToMove, int32_t depth,
               const std::atomic<bool>* stop = nullptr, TSearchProgress* progress = nullptr);

} // namespace orv
