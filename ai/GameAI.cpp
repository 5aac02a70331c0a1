#include "ai/GameAI.h"

#include "ai/Random.h"
#include "ai/Rounding.h"
#include "ai/ScoreTable.h"
#include "ai/Transpositions.h"
#include "diagnostics/Locks.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace orv {

namespace {

TNode* NodeOf(const TBoard& board, uint8_t hole) {
    return board.Holes.Items(hole);
}

// The opposite of each direction (0..5), read off a hole with all six neighbours.
inline constexpr std::array<uint8_t, 6> Opposite = [] {
    std::array<uint8_t, 6> opposite{};
    const auto& t = BoardTables;
    std::size_t c = 0;
    while (
        std::any_of(t.Step[c].begin(), t.Step[c].end(), [](uint8_t h) { return h >= HoleCount; }))
        ++c;
    for (std::size_t d = 0; d < 6; ++d)
        for (std::size_t e = 0; e < 6; ++e)
            if (t.Step[t.Step[c][d]][e] == c)
                opposite[d] = static_cast<uint8_t>(e);
    return opposite;
}();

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
//   reuses a root piece's scores while nothing that piece's moves depend on has changed, and
//   after another seat's move it skips a piece that surely cannot reach the best so far (such
//   a piece changes neither the best nor the draws);
// - the position of the last closing ChooseMove is kept, so that the root seat's own move
//   list can be left as that ChooseMove leaves it.
//
// A deep search (Deep: two cycles or more) also looks subtrees up in a transposition table
// (ai/Transpositions.h), with three cycles closing choices too (in a memory of their own), and
// leaves the last closing position to FindLastClosing, which follows the search's last
// explored way once the values are known; the replies to the root's moves are shared out
// among threads, each with its own TSearch.
class TSearch {
    struct TPieceScores;

public:
    struct TBest {
        uint8_t From = 0, To = 0;
        int32_t Value = 0;
        bool Any = false;
    };

    TSearch(const TSeatSlots& seats, const TBoard& board, int32_t root,
            const std::atomic<bool>* stop, TTranspositions* table = nullptr,
            TClosingMemo* memo = nullptr, TSearchProgress* progress = nullptr)
        : Root_(root), Stop_(stop), Table_(table), Memo_(memo), Progress_(progress) {
        Pos_.Load(seats, board);
        Hash_ = PositionHash(Pos_);
        const TPresentSeats present = PresentSeatsOf(seats);
        for (int s = 0; s < 6; ++s) {
            const TPlayer* p = seats[static_cast<std::size_t>(s)];
            Tables_[static_cast<std::size_t>(s)] = p != nullptr ? &ScoreTableOf(*p) : nullptr;
            Next_[static_cast<std::size_t>(s)] = NextSlot(present, s);
        }
    }

    // SearchMove's value at slot `index` with `depth` cycles left; at the root slot the
    // chosen move goes to *best when best is given.
    template <bool Deep> int32_t Visit(int32_t index, int32_t depth, TBest* best) {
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
            return Close<!Deep>();
        const TScoreTable* table = Tables_[static_cast<std::size_t>(index)];
        if (table == nullptr)
            return Visit<Deep>(Next_[static_cast<std::size_t>(index)], depth, nullptr);
        // A subtree met before gives what it gave then, draws included.
        [[maybe_unused]] const uint64_t drawsBefore = Draws, closingsBefore = Closings;
        if constexpr (Deep) {
            if (Table_ != nullptr) {
                TSubtreeResult known;
                if (Table_->Find(IndexHash(index, depth), KeyOf(index, depth), known)) {
                    Draws += known.Draws;
                    Closings += known.HasClosing ? 1 : 0;
                    return known.Value;
                }
            }
        }
        // Play every move worth more than 10 and let the following seats answer it.
        const int32_t next = Next_[static_cast<std::size_t>(index)];
        // The last seat of the last cycle: each answer is a closing choice in this position
        // with one move made, so the root pieces' scores here serve all of them.
        const bool closesNext = Deep && !atRoot && next == Root_ && depth == 0;
        int32_t value = 0;
        if (closesNext) {
            RefreshScores();
            if (Answers_.empty())
                Answers_.resize(std::size_t{10} * HoleCount);
            value = MeanOfClosings(index, *table);
        } else {
            int64_t sum = 0;
            int32_t count = 0;
            TBest choice;
            const auto visit = [&](uint8_t piece, uint8_t from, uint8_t to, int32_t v) {
                if (v > 10) {
                    Play<Deep>(index, piece, from, to);
                    const int32_t e = Visit<Deep>(next, depth, nullptr);
                    Play<Deep>(index, piece, to, from);
                    if (Stopped)
                        return false;
                    if (best != nullptr && Progress_ != nullptr) {
                        Progress_->ItemsDone.fetch_add(1, std::memory_order_relaxed);
                        Progress_->MovesDone.fetch_add(1, std::memory_order_relaxed);
                    }
                    if (atRoot)
                        v += RoundProduct(e, TFactor::ThreeTenths);
                    sum += e;
                    ++count;
                }
                // The root's choice: the first move with the greatest final value.
                if (atRoot && (!choice.Any || v > choice.Value))
                    choice = {from, to, v, true};
                return true;
            };
            if constexpr (Deep) {
                // The moves are listed first, so that the table entries of the positions after
                // them are on their way meanwhile.
                struct TListed {
                    uint8_t Piece, From, To;
                    int32_t Score;
                };
                std::array<TListed, 10 * 48> moves; // at most 48 moves per piece
                std::size_t n = 0;
                const int32_t below = next == Root_ ? depth - 1 : depth; // as the next slot has it
                const bool ahead = Table_ != nullptr && below >= 0;
                const auto& z = Zobrist.Of[static_cast<std::size_t>(index)];
                const uint64_t slotHash = SlotHash(next, below);
                Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
                    const int32_t v = table->Score(from, to);
                    if (ahead && v > 10)
                        Table_->Prefetch(Hash_ ^ z[from] ^ z[to] ^ slotHash);
                    moves[n++] = {piece, from, to, v};
                    return true;
                });
                for (std::size_t i = 0; i < n; ++i)
                    if (!visit(moves[i].Piece, moves[i].From, moves[i].To, moves[i].Score))
                        break;
            } else {
                Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
                    return visit(piece, from, to, table->Score(from, to));
                });
            }
            if (atRoot) {
                if (best != nullptr)
                    *best = choice;
                // A root seat without any move inside the look-ahead contributes 0.
                value = choice.Any ? choice.Value : 0;
            } else {
                // Below the root: the average of the answers, truncated toward zero.
                value = count == 0 ? 0 : static_cast<int32_t>(sum / count);
            }
        }
        if (Stopped)
            return 0;
        if constexpr (Deep) {
            if (Table_ != nullptr)
                Table_->Store(IndexHash(index, depth), KeyOf(index, depth),
                              {value, Closings != closingsBefore, Draws - drawsBefore,
                               Closings - closingsBefore});
        }
        return value;
    }

    // After a deep search, from slot `index` with `depth` cycles left: finds the position of
    // the last closing ChooseMove that the plain search would have made below, by trying the
    // explored moves from the last one back. False when no cycle closes below.
    bool FindLastClosing(int32_t index, int32_t depth) {
        if (index == Root_)
            --depth;
        if (depth < 0) {
            LastClosing = Pos_;
            HasClosing = true;
            return true;
        }
        const TScoreTable* table = Tables_[static_cast<std::size_t>(index)];
        const int32_t next = Next_[static_cast<std::size_t>(index)];
        if (table == nullptr)
            return FindLastClosing(next, depth);
        if (Table_ != nullptr) {
            TSubtreeResult known;
            if (Table_->Find(IndexHash(index, depth), KeyOf(index, depth), known) &&
                !known.HasClosing)
                return false;
        }
        struct TTried {
            uint8_t Piece, From, To;
        };
        std::array<TTried, 10 * 48> tried; // at most 48 moves per piece
        std::size_t n = 0;
        Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
            if (table->Score(from, to) > 10)
                tried[n++] = {piece, from, to};
            return true;
        });
        while (n > 0) {
            const TTried m = tried[--n];
            Play<true>(index, m.Piece, m.From, m.To);
            const bool found = FindLastClosing(next, depth);
            Play<true>(index, m.Piece, m.To, m.From);
            if (found)
                return true;
        }
        return false;
    }

    // Moves a piece of slot `index`, keeping the hash of a deep search.
    template <bool Deep> void Play(int32_t index, uint8_t piece, uint8_t from, uint8_t to) {
        Pos_.Move(index, piece, to);
        if constexpr (Deep) {
            const auto& z = Zobrist.Of[static_cast<std::size_t>(index)];
            Hash_ ^= z[from] ^ z[to];
        }
    }

    // Keeps a subtree's result at slot `index` with `depth` cycles left in the current
    // position, as Visit would have kept it (for FindLastClosing).
    void Remember(int32_t index, int32_t depth, const TSubtreeResult& result) {
        if (Table_ != nullptr)
            Table_->Store(IndexHash(index, depth), KeyOf(index, depth), result);
    }

    int32_t NextOf(int32_t index) const { return Next_[static_cast<std::size_t>(index)]; }
    const TPosition& Position() const { return Pos_; }

    uint64_t Draws = 0;
    uint64_t Closings = 0;
    bool Stopped = false;
    bool HasClosing = false;
    TPosition LastClosing;

private:
    TTranspositionKey KeyOf(int32_t index, int32_t depth) const {
        TTranspositionKey key;
        key.Occupied = Pos_.Occupied().W;
        key.RootPieces = Pos_.Pieces(Root_);
        key.Slot = static_cast<int8_t>(index);
        key.Depth = static_cast<int8_t>(depth);
        return key;
    }
    // What the slot to move and the cycles left add to the position's hash in the table.
    static uint64_t SlotHash(int32_t index, int32_t depth) {
        return Zobrist.Of[static_cast<std::size_t>(index)][124 + (depth & 3)];
    }
    uint64_t IndexHash(int32_t index, int32_t depth) const {
        return Hash_ ^ SlotHash(index, depth);
    }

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
        struct TAnswer {
            uint8_t Piece, From, To;
            uint64_t Hash;
        };
        std::array<TAnswer, 10 * 48> answers; // at most 48 moves per piece
        std::size_t n = 0;
        const auto& z = Zobrist.Of[static_cast<std::size_t>(index)];
        Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
            if (table.Score(from, to) > 10) {
                const uint64_t hash = Hash_ ^ z[from] ^ z[to];
                if (Memo_ != nullptr)
                    Memo_->Prefetch(hash);
                answers[n++] = {piece, from, to, hash};
            }
            return true;
        });
        int64_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const TAnswer& a = answers[i];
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
            const uint8_t y = t.Step[to][Opposite[d]]; // where x lands over `to`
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
    // Reach: the destinations are kept too (for BoundAfter).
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
        std::array<int32_t, 48> Values{}; // at most 6 steps and 36 jump landings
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
    TTranspositions* Table_;
    TClosingMemo* Memo_;
    TSearchProgress* Progress_; // the plain search's root moves
    std::array<const TScoreTable*, 6> Tables_{};
    std::array<int32_t, 6> Next_{};
};

// The table and the memory of closing choices start small and grow with what a search stores
// (ai/Transpositions.h). Two cycles meet some ten thousand subtrees; three in the middle game
// tens of millions, of which the table keeps the larger ones, and some 130 million distinct
// closing positions, most of which repeat soon after they are first met. At their largest the
// two stay within 256 MB together.
constexpr unsigned TableMinBits = 14, TableMaxBits = 22;             // 768 KB to 192 MB
constexpr unsigned ClosingMemoMinBits = 14, ClosingMemoMaxBits = 20; // 512 KB to 32 MB

// The table's size for a search of `depth` cycles with `items` replies to the root's moves:
// measured on the positions of whole games, two cycles store some 2^5 subtrees per reply and
// three some 2^3 per pair of replies (of the root's cycle and the next). Starting there spares
// the doublings on the way, each of which loses half of what the table held.
unsigned ExpectedTableBits(int32_t depth, std::size_t items) {
    const auto perCycle = static_cast<unsigned>(std::bit_width(items));
    return static_cast<unsigned>(depth - 1) * perCycle + (depth == 2 ? 5 : 3);
}

// The tables of the searches that have ended, kept for the next ones: a long-lived caller (a
// benchmark, a self-play run) does not map them afresh for every position. A search takes a
// set of its own, so that searches running at the same time never share one.
class TTablePool {
public:
    struct TTables {
        std::unique_ptr<TTranspositions> Table;
        std::unique_ptr<TClosingMemo> Memo;
    };

    // The tables for one search: the table always, the memory when `memo`.
    class TLease {
    public:
        TLease(TTablePool& pool, bool memo) : Pool_(pool), Tables_(pool.Take()) {
            // Tables kept from an earlier search are cleared as they are taken again, so
            // that a process that ends after its search never clears any.
            if (Tables_.Table != nullptr)
                Tables_.Table->Clear();
            if (Tables_.Memo != nullptr)
                Tables_.Memo->Clear();
            if (Tables_.Table == nullptr)
                Tables_.Table = std::make_unique<TTranspositions>(TableMinBits, TableMaxBits);
            if (memo && Tables_.Memo == nullptr)
                Tables_.Memo =
                    std::make_unique<TClosingMemo>(ClosingMemoMinBits, ClosingMemoMaxBits);
        }
        ~TLease() { Pool_.Give(std::move(Tables_)); }
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        TTranspositions* Table() const { return Tables_.Table.get(); }
        TClosingMemo* Memo(bool wanted) const { return wanted ? Tables_.Memo.get() : nullptr; }

    private:
        TTablePool& Pool_;
        TTables Tables_;
    };

private:
    TTables Take() {
        const TLock<TMutex> guard(Lock_);
        if (Idle_.empty())
            return {};
        TTables t = std::move(Idle_.back());
        Idle_.pop_back();
        return t;
    }
    void Give(TTables t) {
        const TLock<TMutex> guard(Lock_);
        Idle_.push_back(std::move(t));
    }
    TMutex Lock_;
    std::vector<TTables> Idle_ ORV_GUARDED_BY(Lock_);
};

TTablePool& TablePool() {
    static TTablePool pool;
    return pool;
}

// SearchMove at the root slot with two cycles or more: the next seat's replies to the root's
// moves worth more than 10 are taken by the threads one at a time, in list order, each searched
// by that thread's own TSearch; the answers, the choice and the draws are put together
// afterwards in list order. The result is
// that of the plain search: the answers do not depend on which thread found them, the draws are
// only counted, and the last closing position is found again afterwards.
std::optional<TMove> DeepSearch(const TSeatSlots& seats, int32_t root, int32_t depth, TBoard& board,
                                const std::atomic<bool>* stop, const TSearchEffort& effort) {
    std::optional<TTablePool::TLease> tables;
    if (effort.Transpositions && PresentSeatsOf(seats).Count() == 2)
        tables.emplace(TablePool(), depth >= 3);
    TSearch first(seats, board, root, stop, tables ? tables->Table() : nullptr,
                  tables ? tables->Memo(depth >= 3) : nullptr);
    const TScoreTable& scores = ScoreTableOf(*seats[static_cast<std::size_t>(root)]);

    struct TRootMove {
        uint8_t Piece, From, To;
        int32_t Score;
        int32_t Answer = 0;
    };
    std::vector<TRootMove> moves;
    first.Position().ForEachMove(root, [&](uint8_t piece, uint8_t from, uint8_t to) {
        moves.push_back({piece, from, to, scores.Score(from, to)});
        return true;
    });
    std::vector<std::size_t> explored;
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (moves[i].Score > 10)
            explored.push_back(i);

    // 1. The answers, on as many threads as there is work for. The work is shared out by the
    // next seat's replies to the root's moves, not by the root's moves alone: one root move
    // may take far longer than the others. A root move's answer is then the mean of its
    // replies' values, as Visit takes it at the next seat's slot. With a single seat the root
    // answers itself, and its moves are the work.
    const int32_t next = first.NextOf(root);
    const int32_t below = depth - 1; // the root's cycle is used up
    const bool byReply = next != root;
    struct TReply {
        std::size_t Move; // in moves
        uint8_t Piece, From, To;
        int32_t Value = 0;
        bool HasClosing = false;
        uint64_t Draws = 0, Closings = 0;
    };
    std::vector<TReply> replies;
    if (byReply) {
        const TScoreTable& answering = ScoreTableOf(*seats[static_cast<std::size_t>(next)]);
        for (const std::size_t i : explored) {
            const TRootMove& m = moves[i];
            first.Play<true>(root, m.Piece, m.From, m.To);
            first.Position().ForEachMove(next, [&](uint8_t piece, uint8_t from, uint8_t to) {
                if (answering.Score(from, to) > 10)
                    replies.push_back({i, piece, from, to});
                return true;
            });
            first.Play<true>(root, m.Piece, m.To, m.From);
        }
    }
    const std::size_t items = byReply ? replies.size() : explored.size();
    if (tables)
        tables->Table()->Expect(ExpectedTableBits(depth, items));
    // A root move is done with its last reply; one without replies at once.
    std::vector<std::atomic<uint32_t>> repliesLeft(moves.size());
    for (const TReply& r : replies)
        repliesLeft[r.Move].fetch_add(1, std::memory_order_relaxed);
    TSearchProgress* const progress = effort.Progress;
    if (progress != nullptr) {
        uint32_t done = 0;
        for (const std::size_t i : explored)
            done += byReply && repliesLeft[i].load(std::memory_order_relaxed) == 0 ? 1 : 0;
        progress->Moves.store(static_cast<uint32_t>(explored.size()), std::memory_order_relaxed);
        progress->MovesDone.store(done, std::memory_order_relaxed);
        progress->Items.store(items, std::memory_order_relaxed);
    }
    std::atomic<std::size_t> taken{0};
    auto work = [&](TSearch& search) {
        for (std::size_t k = taken.fetch_add(1); k < items; k = taken.fetch_add(1)) {
            if (!byReply) {
                TRootMove& m = moves[explored[k]];
                search.Play<true>(root, m.Piece, m.From, m.To);
                m.Answer = search.Visit<true>(next, below, nullptr);
                search.Play<true>(root, m.Piece, m.To, m.From);
            } else {
                TReply& r = replies[k];
                const TRootMove& m = moves[r.Move];
                const uint64_t draws = search.Draws, closings = search.Closings;
                search.Play<true>(root, m.Piece, m.From, m.To);
                search.Play<true>(next, r.Piece, r.From, r.To);
                r.Value = search.Visit<true>(search.NextOf(next), below, nullptr);
                search.Play<true>(next, r.Piece, r.To, r.From);
                search.Play<true>(root, m.Piece, m.To, m.From);
                r.Draws = search.Draws - draws;
                r.Closings = search.Closings - closings;
                r.HasClosing = r.Closings != 0;
            }
            if (search.Stopped)
                return;
            if (progress != nullptr) {
                progress->ItemsDone.fetch_add(1, std::memory_order_relaxed);
                if (!byReply ||
                    repliesLeft[replies[k].Move].fetch_sub(1, std::memory_order_relaxed) == 1)
                    progress->MovesDone.fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    unsigned threads = effort.Threads != 0 ? effort.Threads : std::thread::hardware_concurrency();
    threads = std::max(
        1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(items, 1))));
    std::vector<TSearch> searches(threads, first);
    {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(work, std::ref(searches[t]));
            } catch (const std::system_error&) {
                break; // no further thread: the others take its share
            }
        }
        work(searches[0]);
    }
    uint64_t draws = 0;
    bool stopped = false;
    for (const TSearch& s : searches) {
        draws += s.Draws;
        stopped = stopped || s.Stopped;
    }
    DiscardRandom(2, draws);
    if (stopped)
        return std::nullopt;
    if (byReply) {
        // The mean of the replies, truncated toward zero (0 without any), kept as Visit keeps a
        // subtree's result.
        std::size_t r = 0;
        for (const std::size_t i : explored) {
            TRootMove& m = moves[i];
            int64_t sum = 0;
            int32_t count = 0;
            TSubtreeResult whole;
            for (; r < replies.size() && replies[r].Move == i; ++r) {
                sum += replies[r].Value;
                ++count;
                whole.HasClosing = whole.HasClosing || replies[r].HasClosing;
                whole.Draws += replies[r].Draws;
                whole.Closings += replies[r].Closings;
            }
            m.Answer = count == 0 ? 0 : static_cast<int32_t>(sum / count);
            whole.Value = m.Answer;
            first.Play<true>(root, m.Piece, m.From, m.To);
            first.Remember(next, below, whole);
            first.Play<true>(root, m.Piece, m.To, m.From);
        }
    }

    // 2. The choice: the first move with the greatest final value.
    TSearch::TBest best;
    for (const TRootMove& m : moves) {
        int32_t v = m.Score;
        if (v > 10)
            v += RoundProduct(m.Answer, TFactor::ThreeTenths);
        if (!best.Any || v > best.Value)
            best = {m.From, m.To, v, true};
    }

    // 3. The root seat's move list as the last closing ChooseMove leaves it.
    for (std::size_t k = explored.size(); k-- > 0;) {
        const TRootMove& m = moves[explored[k]];
        first.Play<true>(root, m.Piece, m.From, m.To);
        const bool found = first.FindLastClosing(next, below);
        first.Play<true>(root, m.Piece, m.To, m.From);
        if (found)
            break;
    }
    if (first.HasClosing)
        FillMoves(*seats[static_cast<std::size_t>(root)], first.LastClosing, board);
    if (!best.Any)
        return std::nullopt;
    return TMove(NodeOf(board, best.From), NodeOf(board, best.To), best.Value);
}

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
                                TBoard& board, const std::atomic<bool>* stop,
                                const TSearchEffort& effort) {
    assert(index >= 0 && index < 6 && root >= 0 && root < 6);
    assert(seats[static_cast<std::size_t>(root)] != nullptr);
    // Without a cycle of look-ahead the answer is ChooseMove itself, draws and all.
    if ((index == root ? depth - 1 : depth) < 0) {
        assert(seats[static_cast<std::size_t>(index)] != nullptr);
        return ChooseMove(*seats[static_cast<std::size_t>(index)]);
    }
    if (index == root && depth >= 2 && (effort.Threads != 1 || effort.Transpositions))
        return DeepSearch(seats, root, depth, board, stop, effort);
    TSearchProgress* const progress = index == root ? effort.Progress : nullptr;
    if (progress != nullptr) {
        const TScoreTable& scores = ScoreTableOf(*seats[static_cast<std::size_t>(root)]);
        TPosition pos;
        pos.Load(seats, board);
        uint32_t explored = 0;
        pos.ForEachMove(root, [&](uint8_t, uint8_t from, uint8_t to) {
            explored += scores.Score(from, to) > 10 ? 1 : 0;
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
