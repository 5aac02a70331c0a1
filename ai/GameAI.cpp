#include "ai/GameAI.h"

#include "ai/Random.h"
#include "ai/Rounding.h"
#include "ai/ScoreTable.h"

#include <cassert>
#include <climits>

namespace orv {

namespace {

TNode* NodeOf(const TBoard& board, uint8_t hole) {
    return board.Holes.Items(hole);
}

// Refills the seat's own move list with its scored moves in `pos`.
void FillMoves(TPlayer& seat, const TPosition& pos, const TBoard& board) {
    const TScoreTable& table = ScoreTableOf(seat);
    seat.Moves.Clear();
    pos.ForEachMove(seat.Number - 1, [&](uint8_t, uint8_t from, uint8_t to) {
        seat.Moves.Add(TMove(NodeOf(board, from), NodeOf(board, to), table.Score(from, to)));
        return true;
    });
}

// The look-ahead for the seat in the root slot. Its value at slot i with d cycles left:
//
//   Visit(i, d):
//     at the root slot one cycle is used up: d := d - 1;
//     no cycle left (d < 0): the best score among the root seat's moves (ChooseMove);
//     slot i empty: Visit(next slot, d), the depth untouched;
//     otherwise, for every move m of the seat in slot i worth more than 10 by that seat's own
//     evaluator: play m, e(m) := Visit(next slot, d), take m back;
//       at the root slot every move gets the final score score(m) + Round(e(m) x 0.3)
//       (score(m) alone when m was not played); the first move with the greatest final
//       score is the choice, and that score the value;
//       elsewhere it is the mean of e(m) over the moves played, truncated toward zero (0 when
//       none was played).
//
// The next slot is (i + 1) mod 6. It works on a private compact copy of the position and
// differs from the definition only in representation:
// - moves are generated and explored in one pass, in generation order, without lists;
// - empty slots are skipped through a table (they consume no depth, the root is present);
// - the closing ChooseMove of every cycle needs only the best score, so it counts the draws
//   that it would make instead of making them; the caller makes them all in one go; it
//   reuses a root piece's scores while nothing that piece's moves depend on has changed;
// - the position of the last closing ChooseMove is kept, so that the root seat's own move
//   list can be left as that ChooseMove leaves it.
class TSearch {
public:
    struct TBest {
        uint8_t From = 0, To = 0;
        int32_t Value = 0;
        bool Any = false;
    };

    TSearch(const TSeatSlots& seats, const TBoard& board, int32_t root,
            const std::atomic<bool>* stop)
        : Root_(root), Stop_(stop) {
        Pos_.Load(seats, board);
        const TPresentSeats present = PresentSeatsOf(seats);
        for (int s = 0; s < 6; ++s) {
            const TPlayer* p = seats[static_cast<std::size_t>(s)];
            Tables_[static_cast<std::size_t>(s)] = p != nullptr ? &ScoreTableOf(*p) : nullptr;
            Next_[static_cast<std::size_t>(s)] = NextSlot(present, s);
        }
    }

    // SearchMove's value at slot `index` with `depth` cycles left; at the root slot the
    // chosen move goes to *best when best is given.
    int32_t Visit(int32_t index, int32_t depth, TBest* best) {
        if (Stop_ != nullptr && Stop_->load(std::memory_order_relaxed)) {
            Stopped = true;
            return 0;
        }
        // The depth falls at the root slot only; without a cycle left the cycle closes; an
        // empty slot passes the turn on.
        const bool atRoot = index == Root_;
        if (atRoot)
            --depth;
        if (depth < 0)
            return Close();
        const TScoreTable* table = Tables_[static_cast<std::size_t>(index)];
        if (table == nullptr)
            return Visit(Next_[static_cast<std::size_t>(index)], depth, nullptr);
        // Play every move worth more than 10 and let the following seats answer it.
        const int32_t next = Next_[static_cast<std::size_t>(index)];
        int64_t sum = 0;
        int32_t count = 0;
        TBest choice;
        Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
            int32_t v = table->Score(from, to);
            if (v > 10) {
                Pos_.Move(index, piece, to);
                const int32_t e = Visit(next, depth, nullptr);
                Pos_.Move(index, piece, from);
                if (Stopped)
                    return false;
                if (atRoot)
                    v += RoundProduct(e, TFactor::ThreeTenths);
                sum += e;
                ++count;
            }
            // The root's choice: the first move with the greatest final value.
            if (atRoot && (!choice.Any || v > choice.Value))
                choice = {from, to, v, true};
            return true;
        });
        if (Stopped)
            return 0;
        if (atRoot) {
            if (best != nullptr)
                *best = choice;
            // A root seat without any move inside the look-ahead contributes 0.
            return choice.Any ? choice.Value : 0;
        }
        // Below the root: the average of the answers, truncated toward zero.
        return count == 0 ? 0 : static_cast<int32_t>(sum / count);
    }

    uint64_t Draws = 0;
    bool Stopped = false;
    bool HasClosing = false;
    TPosition LastClosing;

private:
    // ChooseMove of the root seat: its best score (0 when it has no move), counting one draw
    // at every move that equals the best so far, the first move included. A piece's scores
    // are kept from the last time they were generated while its hole and the occupancy of
    // every hole its generation looked at stay the same.
    int32_t Close() {
        const TScoreTable& table = *Tables_[static_cast<std::size_t>(Root_)];
        const THoleMask& occupied = Pos_.Occupied();
        int32_t best = 0;
        bool any = false;
        uint64_t draws = 0;
        for (int k = 0; k < 10; ++k) {
            TPieceScores& c = Scores_[static_cast<std::size_t>(k)];
            const uint8_t origin = Pos_.PieceHole(Root_, k);
            if (c.Origin != origin || (occupied & c.Looked) != c.Seen) {
                c.Origin = origin;
                c.Count = 0;
                c.Max = INT32_MIN;
                c.Looked = THoleMask{};
                Pos_.ForEachPieceMove(
                    Root_, k,
                    [&](uint8_t, uint8_t from, uint8_t to) {
                        const int32_t v = table.Score(from, to);
                        c.Values[c.Count++] = v;
                        c.Max = v > c.Max ? v : c.Max;
                        return true;
                    },
                    &c.Looked);
                c.Seen = occupied & c.Looked;
            }
            if (c.Count == 0 || (any && c.Max < best))
                continue; // nothing here equals or beats the best so far
            for (uint32_t i = 0; i < c.Count; ++i) {
                const int32_t v = c.Values[i];
                if (!any || v == best) {
                    any = true;
                    best = v;
                    ++draws;
                } else if (v > best) {
                    best = v;
                }
            }
        }
        Draws += draws;
        LastClosing = Pos_;
        HasClosing = true;
        return best;
    }

    // The scores of one root piece's moves in generation order, and what they depend on.
    struct TPieceScores {
        uint8_t Origin = FullSentinel; // no piece stands there: the first use generates
        THoleMask Looked, Seen;        // the holes looked at, and which of them were occupied
        int32_t Max = 0;
        uint32_t Count = 0;
        std::array<int32_t, 48> Values{}; // at most 6 steps and 36 jump landings
    };

    TPosition Pos_;
    std::array<TPieceScores, 10> Scores_{};
    int32_t Root_;
    const std::atomic<bool>* Stop_;
    std::array<const TScoreTable*, 6> Tables_{};
    std::array<int32_t, 6> Next_{};
};

} // namespace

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
                                TBoard& board, const std::atomic<bool>* stop) {
    assert(index >= 0 && index < 6 && root >= 0 && root < 6);
    assert(seats[static_cast<std::size_t>(root)] != nullptr);
    // Without a cycle of look-ahead the answer is ChooseMove itself, draws and all.
    if ((index == root ? depth - 1 : depth) < 0) {
        assert(seats[static_cast<std::size_t>(index)] != nullptr);
        return ChooseMove(*seats[static_cast<std::size_t>(index)]);
    }
    TSearch search(seats, board, root, stop);
    TSearch::TBest best;
    const int32_t value = search.Visit(index, depth, index == root ? &best : nullptr);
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
