#pragma once
// The closing choices of a look-ahead: at the end of every cycle the root seat's ChooseMove,
// of which the search needs only the best score and the number of tie-break draws it would
// make (the draws are made in one go afterwards).
//
// Why the shortcuts give exactly ChooseMove's best and draws:
// - a piece's scores are kept while its hole and the occupancy of every hole its generation
//   looked at stay the same: the same origin and the same occupancy give the same moves;
// - the fold goes piece by piece in piece order, as ChooseMove goes through its list; after
//   another seat's move only the pieces that looked at its two holes are scored again, and the
//   fold of the untouched pieces between them is taken from the fold before that move as long
//   as it arrives there with the same best;
// - a piece that surely cannot reach the best so far changes neither the best nor the draws
//   (BelowAfter), so it is not scored at all;
// - in a search of three cycles or more the results are kept by exact position in the closing
//   memory (ai/Transpositions.h), shared by the threads.
//
// TClosingSearch also holds what the whole search works on: the compact position, its hash,
// the root slot and the seats' score tables. The node search (ai/NodeSearch.h) is built on it.

#include "ai/Position.h"
#include "ai/ScoreTable.h"
#include "ai/SearchBasics.h"
#include "ai/Transpositions.h"

#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <vector>

namespace orv {

class TClosingSearch {
public:
    TClosingSearch(const TSeatSlots& seats, const TBoard& board, int32_t root,
                   const std::atomic<bool>* stop, TClosingMemo* memo)
        : Root_(root), Stop_(stop), Memo_(memo) {
        Pos_.Load(seats, board);
        Hash_ = PositionHash(Pos_);
        for (int s = 0; s < 6; ++s) {
            const TPlayer* p = seats[static_cast<std::size_t>(s)];
            Tables_[static_cast<std::size_t>(s)] = p != nullptr ? &ScoreTableOf(*p) : nullptr;
        }
    }

    const TPosition& Position() const { return Pos_; }

    uint64_t Draws = 0;    // the tie-break draws the closing choices would have made
    uint64_t Closings = 0; // the closing choices made (deep searches)
    bool Stopped = false;
    bool HasClosing = false;
    TPosition LastClosing; // the position of the last closing choice

protected:
    struct TPieceScores;

    // ChooseMove of the root seat: its best score (0 when it has no move), counting one draw
    // at every move that equals the best so far, the first move included. A piece's scores
    // are kept from the last time they were generated while its hole and the occupancy of
    // every hole its generation looked at stay the same. Keep: the position is remembered as
    // the last closing one.
    template <bool Keep> int32_t Close() {
        const THoleMask& occupied = Pos_.Occupied();
        TClosing closing;
        for (int k = 0; k < 10; ++k) {
            TPieceScores& c = Scores_[static_cast<std::size_t>(k)];
            if (c.Origin != Pos_.PieceHole(Root_, k) || (occupied & c.Looked) != c.Seen)
                Score<!Keep>(k, c);
            closing.Fold(c);
        }
        Draws += closing.Draws;
        if constexpr (Keep) {
            LastClosing = Pos_;
            HasClosing = true;
        } else {
            ++Closings;
        }
        return closing.Best;
    }

    // Visit's value at the last seat of the last cycle (slot `index`, scored by `table`), in
    // the position of the last RefreshScores: the mean of the closing choices after its moves
    // worth more than 10, truncated toward zero (0 without any). The moves are listed first,
    // so that their entries in the memory of closings are on their way meanwhile.
    int32_t MeanOfClosings(int32_t index, const TScoreTable& table) {
        TMoveBuffer answers;
        const auto& z = Zobrist.Of[static_cast<std::size_t>(index)];
        Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
            if (Explored(table.Score(from, to))) {
                const uint64_t hash = Hash_ ^ z[from] ^ z[to];
                if (Memo_ != nullptr)
                    Memo_->Prefetch(hash);
                answers.Add(piece, from, to, 0, hash);
            }
            return true;
        });
        int64_t sum = 0;
        const std::size_t n = answers.Size();
        for (std::size_t i = 0; i < n; ++i) {
            const TListedMove& a = answers[i];
            // No table below: the hash can stay as it is.
            Pos_.Move(index, a.Piece, a.To);
            sum += Closing(a.Hash, a.From, a.To);
            Pos_.Move(index, a.Piece, a.From);
            if (Stopped)
                return 0;
        }
        return n == 0 ? 0 : static_cast<int32_t>(sum / static_cast<int64_t>(n));
    }

    // CloseAfter, or what it gave when this position (of that hash) closed before.
    int32_t Closing(uint64_t hash, uint8_t from, uint8_t to) {
        TClosingMemo::TResult known;
        if (Memo_ != nullptr && Memo_->Find(hash, Pos_, Root_, known)) {
            Draws += known.Draws;
            ++Closings;
            return known.Best;
        }
        const uint64_t drawsBefore = Draws;
        const int32_t best = CloseAfter(from, to);
        if (Memo_ != nullptr && !Stopped)
            Memo_->Store(hash, Pos_, Root_, {best, static_cast<uint32_t>(Draws - drawsBefore)});
        return best;
    }

    // Close() in this position, which differs from the one of the last RefreshScores by a
    // move of another seat from `from` to `to`: only the pieces whose moves looked at either
    // hole need other scores. Those come from a second store, one entry per piece and
    // destination `to`, used again while still valid: the same answer met again after another
    // root move elsewhere on the board finds its scores there.
    int32_t CloseAfter(uint8_t from, uint8_t to) {
        if (Stop_ != nullptr && Stop_->load(std::memory_order_relaxed)) {
            Stopped = true;
            return 0;
        }
        const THoleMask& occupied = Pos_.Occupied();
        // Between the pieces the answer touches the fold goes as in the position before it
        // (Prefix_) as long as it arrives there as it did before.
        uint32_t touched = LookedBy_[from] | LookedBy_[to];
        TClosing closing;
        int k = 0;
        for (;;) {
            const int j = touched == 0 ? 10 : std::countr_zero(touched);
            if (closing.Any == Prefix_[static_cast<std::size_t>(k)].Any &&
                closing.Best == Prefix_[static_cast<std::size_t>(k)].Best) {
                const TClosing& at = Prefix_[static_cast<std::size_t>(j)];
                closing.Draws += at.Draws - Prefix_[static_cast<std::size_t>(k)].Draws;
                closing.Best = at.Best;
                closing.Any = at.Any;
            } else {
                for (; k < j; ++k)
                    closing.Fold(Scores_[static_cast<std::size_t>(k)]);
            }
            if (j == 10)
                break;
            touched &= touched - 1;
            k = j + 1;
            const TPieceScores& c = Scores_[static_cast<std::size_t>(j)];
            TPieceScores& other = Answers_[static_cast<std::size_t>(j) * HoleCount + to];
            if (other.Origin != c.Origin || (occupied & other.Looked) != other.Seen) {
                // A piece that cannot reach the best so far changes neither the best nor the
                // draws: most of the pieces an answer touches are such.
                if (closing.Any && BelowAfter(c, from, to, closing.Best))
                    continue;
                Score<false>(j, other);
            }
            closing.Fold(other);
        }
        Draws += closing.Draws;
        ++Closings;
        return closing.Best;
    }

    // The root pieces' kept scores made valid for the current position.
    // With them, which pieces looked at which hole and how their fold goes piece by piece.
    void RefreshScores() {
        const THoleMask& occupied = Pos_.Occupied();
        for (int k = 0; k < 10; ++k) {
            TPieceScores& c = Scores_[static_cast<std::size_t>(k)];
            if (c.Origin != Pos_.PieceHole(Root_, k) || (occupied & c.Looked) != c.Seen)
                Score<true>(k, c);
            THoleMask& listed = ListedLooked_[static_cast<std::size_t>(k)];
            if (listed != c.Looked) {
                const uint16_t bit = static_cast<uint16_t>(1u << k);
                ForEachHole(listed,
                            [&](unsigned h) { LookedBy_[h] &= static_cast<uint16_t>(~bit); });
                ForEachHole(c.Looked, [&](unsigned h) { LookedBy_[h] |= bit; });
                listed = c.Looked;
            }
            Prefix_[static_cast<std::size_t>(k) + 1] = Prefix_[static_cast<std::size_t>(k)];
            Prefix_[static_cast<std::size_t>(k) + 1].Fold(c);
        }
    }

    template <class F> static void ForEachHole(const THoleMask& m, F&& f) {
        for (unsigned w = 0; w < 2; ++w)
            for (uint64_t bits = m.W[w]; bits != 0; bits &= bits - 1)
                f(w * 64 + static_cast<unsigned>(std::countr_zero(bits)));
    }

    // Whether the root piece kept in `c` (valid for the position before another seat's move
    // from `from` to `to`) surely has no move worth `best` or more in the current position,
    // after that move. Every jump of the piece now is one of a graph that allows a jump over a
    // hole occupied before or after the move onto a hole empty before or after it; that graph
    // has the jumps of before, and only those over `to` or onto `from` besides. So the piece
    // reaches no more than its destinations of before (c.Reach) and what the new jumps lead to
    // from them, and may step to `from` besides.
    bool BelowAfter(const TPieceScores& c, uint8_t from, uint8_t to, int32_t best) const {
        if (c.Count != 0 && c.Max >= best)
            return false;
        const TScoreTable& table = *Tables_[static_cast<std::size_t>(Root_)];
        const auto& toPart = table.CrossTo[table.Cf[c.Origin]];
        // In destination parts: every move of the piece has the same origin part.
        const int32_t need = best - table.FromBase[c.Origin];
        const auto& t = BoardTables;
        if (t.Around[c.Origin].Test(from) && toPart[from] >= need)
            return false;
        const THoleMask& occupied = Pos_.Occupied();
        THoleMask over = occupied; // occupied before or after
        over.Set(from);
        THoleMask known = c.Reach;
        known.Set(c.Origin);
        THoleMask blocked = occupied; // reached, or occupied before and after
        blocked.Reset(to);
        blocked |= known;
        std::array<uint8_t, HoleCount> stack;
        std::size_t n = 0;
        for (std::size_t d = 0; d < 6; ++d) {
            const uint8_t x = t.Land[from][d];
            if (x < HoleCount && known.Test(x) && over.Test(t.Over[from][d])) {
                blocked.Set(from);
                stack[n++] = from;
                break;
            }
        }
        for (std::size_t d = 0; d < 6; ++d) {
            const uint8_t x = t.Step[to][d];
            const uint8_t y = t.Step[to][OppositeIndex[d]]; // where x lands over `to`
            if (x < HoleCount && known.Test(x) && !blocked.Test(y)) {
                blocked.Set(y);
                stack[n++] = y;
            }
        }
        while (n > 0) {
            const uint8_t y = stack[--n];
            if (toPart[y] >= need)
                return false;
            for (std::size_t d = 0; d < 6; ++d)
                if (over.Test(t.Over[y][d]) && !blocked.Test(t.Land[y][d])) {
                    blocked.Set(t.Land[y][d]);
                    stack[n++] = t.Land[y][d];
                }
        }
        return true;
    }

    // Scores the moves of root piece k in the current position.
    // Inlined: the single cycle of the game itself calls it in its innermost loop.
    // Reach: the destinations are kept too (for BelowAfter).
    template <bool Reach> [[gnu::always_inline]] inline void Score(int k, TPieceScores& c) const {
        const TScoreTable& table = *Tables_[static_cast<std::size_t>(Root_)];
        c.Origin = Pos_.PieceHole(Root_, k);
        c.Looked = THoleMask{};
        if constexpr (Reach)
            c.Reach = THoleMask{};
        // Every move starts from the piece's hole: the origin's part of the score is the same.
        const int32_t base = table.FromBase[c.Origin];
        const auto& toPart = table.CrossTo[table.Cf[c.Origin]];
        int32_t max = INT32_MIN;
        uint32_t count = 0;
        Pos_.ForEachPieceMove(
            Root_, k,
            [&](uint8_t, uint8_t, uint8_t to) {
                const int32_t v = base + toPart[to];
                c.Values[count++] = v;
                max = v > max ? v : max;
                if constexpr (Reach)
                    c.Reach.Set(to);
                return true;
            },
            &c.Looked);
        c.Count = count;
        c.Max = max;
        c.Seen = Pos_.Occupied() & c.Looked;
    }

    // The scores of one root piece's moves in generation order, and what they depend on.
    struct TPieceScores {
        uint8_t Origin = FullSentinel; // no piece stands there: the first use generates
        THoleMask Looked, Seen;        // the holes looked at, and which of them were occupied
        THoleMask Reach;               // the destinations (deep searches only)
        int32_t Max = 0;
        uint32_t Count = 0;
        std::array<int32_t, MaxPieceMoves> Values{};
    };

    // The closing choice folded piece by piece, in piece order.
    struct TClosing {
        int32_t Best = 0;
        bool Any = false;
        uint64_t Draws = 0;
        void Fold(const TPieceScores& c) {
            if (c.Count == 0 || (Any && c.Max < Best))
                return; // nothing here equals or beats the best so far
            for (uint32_t i = 0; i < c.Count; ++i) {
                const int32_t v = c.Values[i];
                if (!Any || v == Best) {
                    Any = true;
                    Best = v;
                    ++Draws;
                } else if (v > Best) {
                    Best = v;
                }
            }
        }
    };

    TPosition Pos_;
    uint64_t Hash_ = 0;
    std::array<TPieceScores, 10> Scores_{};
    std::vector<TPieceScores> Answers_; // deep searches: per root piece and answer's hole
    // Deep searches, as of the last RefreshScores: the root pieces whose Scores_ looked at a
    // hole (bit k for piece k), the Looked masks entered there, and the fold of Scores_ after
    // each number of pieces.
    std::array<uint16_t, 128> LookedBy_{};
    std::array<THoleMask, 10> ListedLooked_{};
    std::array<TClosing, 11> Prefix_{};
    int32_t Root_;
    const std::atomic<bool>* Stop_;
    TClosingMemo* Memo_;
    std::array<const TScoreTable*, 6> Tables_{};
};

} // namespace orv
