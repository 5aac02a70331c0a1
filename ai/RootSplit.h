#pragma once
// SearchMove at the root slot with two cycles or more, split over threads: the moves of the
// seat after each of the next seat's replies to the root's moves (where that does not pay,
// as with two seats at two cycles, the replies themselves) are the units of work, each searched by
// a thread's own node search (ai/NodeSearch.h) against one shared table and closing memory. The
// result is that of the plain search: a reply's value does not depend on which thread found it, the
// draws are only counted (and made in one go afterwards, in list order they all go to the same
// generator), and the last closing position, which leaves the root seat's move list as the
// plain search leaves it, is found again afterwards along the last explored way.
//
// The table and the memory start small and grow with what the search stores, and are kept
// for the next search of the process.

#include "ai/GameAI.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace orv {

std::optional<TMove> SplitRootSearch(const TSeatSlots& seats, int32_t root, int32_t depth,
                                     TBoard& board, const std::atomic<bool>* stop,
                                     const TSearchEffort& effort);

} // namespace orv
