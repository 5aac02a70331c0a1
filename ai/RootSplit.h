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
//
// With TSearchEffort::AnswerOnly and two seats (three cycles or more) the choices are bounded
// (ai/NodeSearch.h): every unit's answer first gets its ceiling, a root seat's move after a
// reply is skipped when its score plus Round(0.3 x that ceiling) cannot beat the reply's choice
// so far, and a root move is left when its own ceiling (from its replies' ceilings) cannot beat
// the root's choice so far, a tie going to the move first in list order as in the plain search.
// The units are taken best first so that the choices are known early. The move and the value
// are the plain search's; the draws are not made and the move list is left as it was.

#include "ai/GameAI.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace orv {

std::optional<TMove> SplitRootSearch(const TSeatSlots& seats, int32_t root, int32_t depth,
                                     TBoard& board, const std::atomic<bool>* stop,
                                     const TSearchEffort& effort);

} // namespace orv
