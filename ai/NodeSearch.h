#pragma once
// The node search of the look-ahead: SearchMove's value at one slot with some cycles left,
// move by move, on the compact position of ai/Closings.h.
//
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
// among threads, each with its own TSearch (ai/RootSplit.h).
//
// Exact: the table's keys are exact (ai/Transpositions.h) and a subtree's value and draws are
// those of the plain search wherever it is met, whichever thread meets it.
//
// A bounded search (for a caller that needs only the answer, two seats) skips a root seat's
// move below the root when its score plus Round(0.3 x the ceiling of its answer) cannot beat
// the choice so far: there only the choice's value counts, and a move whose final score
// stays at or below it changes nothing. The ceiling (AnswerCeiling) plays the other seat's
// replies and scores the root seat's moves after each as they stand; only what lies beyond
// them is bounded by the most any move from a hole can score. Every step of that bound is an
// upper bound of the one of the definition (a mean, a maximum and Round are monotone), so the
// value is that of the plain search; the draws are not.

#include "ai/Closings.h"
#include "ai/GameAI.h"
#include "ai/Rounding.h"
#include "ai/SearchBasics.h"
#include "ai/Transpositions.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <climits>
#include <cstdint>

namespace orv {

class TSearch : public TClosingSearch {
public:
    struct TBest {
        uint8_t From = 0, To = 0;
        int32_t Value = 0;
        bool Any = false;
    };

    TSearch(const TSeatSlots& seats, const TBoard& board, int32_t root,
            const std::atomic<bool>* stop, TTranspositions* table = nullptr,
            TClosingMemo* memo = nullptr, TSearchProgress* progress = nullptr)
        : TClosingSearch(seats, board, root, stop, memo), Table_(table), Progress_(progress) {
        const TPresentSeats present = PresentSeatsOf(seats);
        for (int s = 0; s < 6; ++s)
            Next_[static_cast<std::size_t>(s)] = NextSlot(present, s);
        TwoSeats_ = present.Count() == 2;
    }

    // Bounds from now on (AnswerOnly; with two seats only).
    void Bound() {
        if (!TwoSeats_)
            return;
        Bounded_ = true;
        const TScoreTable& mine = *Tables_[static_cast<std::size_t>(Root_)];
        const int32_t most = *std::max_element(mine.Ceiling.begin(), mine.Ceiling.end());
        // What a root move's answer with k cycles left can be at most, wherever the pieces
        // stand: a closing scores at most `most`, a cycle before it adds Round(0.3 x that).
        int32_t below = std::max(0, most);
        for (std::size_t k = 0; k < Anywhere_.size(); ++k) {
            Anywhere_[k] = below;
            below = std::max(0, most + std::max(0, RoundProduct(below, TFactor::ThreeTenths)));
        }
        assert(Anywhere_[MaxCycles - 1] == Anywhere_[MaxCycles - 2]);
    }
    bool Bounded() const { return Bounded_; }

    // In a bounded search, with a root seat's move just played and `depth` >= 1 cycles left
    // below it (as Visit at the next slot takes them): Visit(next slot, depth) gives no more.
    int32_t AnswerCeiling(int32_t depth) {
        const int32_t other = Next_[static_cast<std::size_t>(Root_)];
        const TScoreTable& mine = *Tables_[static_cast<std::size_t>(Root_)];
        const TScoreTable& theirs = *Tables_[static_cast<std::size_t>(other)];
        // The root pieces stay where they are until the root seat moves again: the highest
        // ceiling of their holes, and the one without the piece that has it.
        int32_t top = INT32_MIN, second = INT32_MIN;
        int topPiece = -1;
        for (int k = 0; k < 10; ++k) {
            const int32_t c = mine.Ceiling[Pos_.PieceHole(Root_, k)];
            if (c > top) {
                second = top;
                top = c;
                topPiece = k;
            } else if (c > second) {
                second = c;
            }
        }
        // After the root seat's moves that follow a reply, depth - 1 cycles remain: a closing
        // at once, or what a cycle more can add at most.
        const int32_t further =
            depth == 1 ? 0
                       : std::max(0, RoundProduct(Anywhere_[static_cast<std::size_t>(
                                                      std::min<int32_t>(depth - 2, MaxCycles - 1))],
                                                  TFactor::ThreeTenths));
        TMoveBuffer replies;
        Pos_.ForEachMove(other, [&](uint8_t piece, uint8_t from, uint8_t to) {
            if (Explored(theirs.Score(from, to)))
                replies.Add(piece, from, to);
            return true;
        });
        int64_t sum = 0;
        for (std::size_t i = 0; i < replies.Size(); ++i) {
            const TListedMove& r = replies[i];
            Pos_.Move(other, r.Piece, r.To);
            bool any = false;
            int32_t most = 0;
            Pos_.ForEachMove(Root_, [&](uint8_t piece, uint8_t from, uint8_t to) {
                int32_t v = mine.Score(from, to);
                if (Explored(v)) {
                    const int32_t ceiling =
                        std::max<int32_t>(piece == topPiece ? second : top, mine.Ceiling[to]);
                    v += RoundProduct(std::max(0, ceiling + further), TFactor::ThreeTenths);
                }
                if (!any || v > most) {
                    most = v;
                    any = true;
                }
                return true;
            });
            Pos_.Move(other, r.Piece, r.From);
            sum += most; // 0 without any move
        }
        const auto n = static_cast<int64_t>(replies.Size());
        return n == 0 ? 0 : static_cast<int32_t>(sum / n);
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
            // Below the root, where only the choice's value counts (see the opening comment).
            const bool bounded = Deep && Bounded_ && atRoot && best == nullptr && depth >= 1;
            const auto visit = [&](uint8_t piece, uint8_t from, uint8_t to, int32_t v) {
                if (Explored(v)) {
                    Play<Deep>(index, piece, from, to);
                    if (bounded && choice.Any &&
                        v + RoundProduct(AnswerCeiling(depth), TFactor::ThreeTenths) <=
                            choice.Value) {
                        Play<Deep>(index, piece, to, from);
                        return true;
                    }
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
                TMoveBuffer moves;
                const int32_t below = next == Root_ ? depth - 1 : depth; // as the next slot has it
                const bool ahead = Table_ != nullptr && below >= 0;
                const auto& z = Zobrist.Of[static_cast<std::size_t>(index)];
                const uint64_t slotHash = SlotHash(next, below);
                Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
                    const int32_t v = table->Score(from, to);
                    if (ahead && Explored(v))
                        Table_->Prefetch(Hash_ ^ z[from] ^ z[to] ^ slotHash);
                    moves.Add(piece, from, to, v);
                    return true;
                });
                // A bounded choice meets its best moves first, so that it skips the more.
                std::array<uint16_t, MaxSeatMoves> order;
                for (std::size_t i = 0; i < moves.Size(); ++i)
                    order[i] = static_cast<uint16_t>(i);
                if (bounded)
                    std::stable_sort(
                        order.begin(), order.begin() + moves.Size(),
                        [&](uint16_t a, uint16_t b) { return moves[a].Score > moves[b].Score; });
                for (std::size_t i = 0; i < moves.Size(); ++i) {
                    const TListedMove& m = moves[order[i]];
                    if (!visit(m.Piece, m.From, m.To, m.Score))
                        break;
                }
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
        TMoveBuffer tried;
        Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
            if (Explored(table->Score(from, to)))
                tried.Add(piece, from, to);
            return true;
        });
        for (std::size_t n = tried.Size(); n > 0;) {
            const TListedMove m = tried[--n];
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

private:
    TTranspositionKey KeyOf(int32_t index, int32_t depth) const {
        TTranspositionKey key;
        key.Occupied = Pos_.Occupied().W;
        key.RootPieces = Pos_.Pieces(Root_);
        key.Slot = static_cast<int8_t>(index);
        key.Depth = static_cast<int8_t>(depth);
        return key;
    }
    uint64_t IndexHash(int32_t index, int32_t depth) const {
        return Hash_ ^ SlotHash(index, depth);
    }

    // The cycles a ceiling is kept for. It stops growing within a few (it tends to
    // most / 0.7 in whole numbers, and stays once two in a row are equal), so the last entry
    // serves any depth beyond.
    static constexpr int32_t MaxCycles = 32;

    TTranspositions* Table_;
    TSearchProgress* Progress_; // the plain search's root moves
    std::array<int32_t, 6> Next_{};
    bool TwoSeats_ = false;
    bool Bounded_ = false;
    std::array<int32_t, MaxCycles> Anywhere_{}; // by cycles left after a root move, see Bound
};

} // namespace orv
