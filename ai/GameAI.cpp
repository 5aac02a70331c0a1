#include "ai/GameAI.h"

#include "ai/NodeSearch.h"
#include "ai/Random.h"
#include "ai/RootSplit.h"
#include "ai/ScoreTable.h"
#include "ai/SearchBasics.h"

#include <cassert>

namespace orv {

std::optional<TMove> ChooseMove(TPlayer& seat) {
    // All moves of the seat, scored, in its own list.
    TSeatSlots slots{};
    slots[static_cast<std::size_t>(seat.Number - 1)] = &seat;
    TPosition pos;
    pos.Load(slots, *seat.Board);
    FillMoves(seat, pos, *seat.Board);
    if (seat.Moves.Count() == 0)
        return std::nullopt;
    // The tie-break: a draw at every move that equals the choice so far, move 0 included.
    int best = 0;
    for (int i = 0; i < seat.Moves.Count(); ++i) {
        const int32_t v = seat.Moves.Items(i).Value;
        const int32_t b = seat.Moves.Items(best).Value;
        if (v == b) {
            if (Random(2) == 0)
                best = i;
        } else if (v > b) {
            best = i;
        }
    }
    return seat.Moves.Items(best);
}

std::optional<TMove> SearchMove(const TSeatSlots& seats, int32_t index, int32_t root, int32_t depth,
                                TBoard& board, const std::atomic<bool>* stop,
                                const TSearchEffort& effort) {
    assert(index >= 0 && index < 6 && root >= 0 && root < 6);
    assert(seats[static_cast<std::size_t>(root)] != nullptr);
    // Without a cycle of look-ahead the answer is ChooseMove itself, draws and all.
    if ((index == root ? depth - 1 : depth) < 0) {
        assert(seats[static_cast<std::size_t>(index)] != nullptr);
        return ChooseMove(*seats[static_cast<std::size_t>(index)]);
    }
    // Two cycles or more, and the single cycle of three seats or more (up to a second in one
    // pass with four), share the work out among threads.
    const bool deep = depth >= 2 || (depth == 1 && PresentSeatsOf(seats).Count() > 2);
    if (index == root && deep && (effort.Threads != 1 || effort.Transpositions))
        return SplitRootSearch(seats, root, depth, board, stop, effort);
    TSearchProgress* const progress = index == root ? effort.Progress : nullptr;
    if (progress != nullptr) {
        const TScoreTable& scores = ScoreTableOf(*seats[static_cast<std::size_t>(root)]);
        TPosition pos;
        pos.Load(seats, board);
        uint32_t explored = 0;
        pos.ForEachMove(root, [&](uint8_t, uint8_t from, uint8_t to) {
            explored += Explored(scores.Score(from, to)) ? 1 : 0;
            return true;
        });
        progress->Moves.store(explored, std::memory_order_relaxed);
        progress->Items.store(explored, std::memory_order_relaxed);
    }
    TSearch search(seats, board, root, stop, nullptr, nullptr, progress);
    TSearch::TBest best;
    const int32_t value = search.Visit<false>(index, depth, index == root ? &best : nullptr);
    DiscardRandom(2, search.Draws);
    if (search.HasClosing)
        FillMoves(*seats[static_cast<std::size_t>(root)], search.LastClosing, board);
    if (search.Stopped)
        return std::nullopt;
    if (index != root)
        return TMove(nullptr, nullptr, value);
    if (!best.Any)
        return std::nullopt;
    return TMove(NodeOf(board, best.From), NodeOf(board, best.To), best.Value);
}

} // namespace orv
