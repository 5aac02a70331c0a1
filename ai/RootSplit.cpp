// The root of a deep look-ahead split over threads. See ai/RootSplit.h.
#include "ai/RootSplit.h"

#include "ai/NodeSearch.h"
#include "ai/Random.h"
#include "ai/Rounding.h"
#include "ai/ScoreTable.h"
#include "ai/SearchBasics.h"
#include "ai/SearchThreads.h"
#include "ai/Transpositions.h"
#include "diagnostics/Locks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace orv {

namespace {

// The table and the memory of closing choices start small and grow with what a search stores
// (ai/Transpositions.h). Two cycles meet some ten thousand subtrees; three in the middle game
// tens of millions, of which the table keeps the larger ones, and some 130 million distinct
// closing positions, most of which repeat soon after they are first met. A search of three
// cycles or fewer keeps the two within 256 MB together (table 128 MB, memory 32 MB at most);
// four cycles, which run for seconds, may use the whole 512 MB.
constexpr unsigned TableMinBits = 14, TableMaxBits = 23;             // 512 KB to 256 MB
constexpr unsigned ClosingMemoMinBits = 14, ClosingMemoMaxBits = 23; // 512 KB to 256 MB
constexpr unsigned TableBitsUpToThreeCycles = 22, ClosingMemoBitsUpToThreeCycles = 20;
// A bounded search (AnswerOnly) of three cycles closes far fewer cycles: with 8 MB of memory
// it is measured no slower.
constexpr unsigned ClosingMemoBitsBounded = 18;

// The table's size for a search of `depth` cycles with `items` replies to the root's moves:
// measured on the positions of whole games, two cycles store some 2^5 subtrees per reply and
// three some 2^3 per pair of replies (of the root's cycle and the next). Starting there spares
// the doublings on the way, each of which loses half of what the table held. A bounded search
// (AnswerOnly) leaves most of the tree unsearched: started 2^10 times smaller it is measured
// no slower, and within 32 MB where it ends within a tenth of a second.
unsigned ExpectedTableBits(int32_t depth, std::size_t items, bool bounded) {
    constexpr unsigned BoundedLess = 10;
    const auto perCycle = static_cast<unsigned>(std::bit_width(items));
    const unsigned bits = static_cast<unsigned>(depth - 1) * perCycle + (depth == 2 ? 5 : 3);
    return bounded ? bits - std::min(bits, BoundedLess) : bits;
}

// Raises `best` to `value` where that is more, whatever other threads do meanwhile.
template <typename T> void RaiseTo(std::atomic<T>& best, T value) {
    T known = best.load(std::memory_order_relaxed);
    while (value > known && !best.compare_exchange_weak(known, value, std::memory_order_relaxed))
        ;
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

// One split search at the root, in the steps SplitRootSearch takes: list the units of work,
// run them on the threads, fold their values back to the root's moves, then choose.
class TRootSplit {
public:
    TRootSplit(const TSeatSlots& seats, int32_t root, int32_t depth, TBoard& board,
               const std::atomic<bool>* stop, const TTablePool::TLease* tables, bool answerOnly)
        : Seats_(seats), Root_(root), Depth_(depth), Board_(board), Tables_(tables),
          AnswerOnly_(answerOnly),
          First_(seats, board, root, stop, tables != nullptr ? tables->Table() : nullptr,
                 tables != nullptr ? tables->Memo(depth >= 3) : nullptr),
          Next_(First_.NextOf(root)), After_(First_.NextOf(Next_)), Below_(depth - 1),
          ByReply_(Next_ != root),
          Choose_(ByReply_ && After_ == root && depth >= 3 && tables != nullptr),
          // Not where the seat after the reply closes the last cycle (three seats, one
          // cycle): its answers are closing choices that Visit folds from scores shared by
          // all of them, which a split into single closings would compute again for each.
          Average_(ByReply_ && After_ != root && !(Below_ == 0 && First_.NextOf(After_) == root)),
          Split_(Choose_ || Average_) {
        if (AnswerOnly_)
            First_.Bound();
    }

    // 1. The root's moves and the units of work: the next seat's replies to the root's moves,
    // or the moves of the seat after each reply; with a single seat the root's moves.
    void ListUnits() {
        ListMoves();
        if (ByReply_)
            ListReplies();
        if (Tables_ != nullptr)
            Tables_->Table()->Expect(ExpectedTableBits(
                Depth_, ByReply_ ? Replies_.size() : Explored_.size(), AnswerOnly_));
        if (Split_)
            ListSeconds();
        Items_ = Split_ ? ExploredSeconds_.size() : ByReply_ ? Replies_.size() : Explored_.size();
        OrderUnits();
    }

    // 2. The units' values, on as many threads as there is work for, taken one at a time in
    // list order; the draws are made here in one go. False when the search was stopped.
    bool RunUnits(const TSearchEffort& effort);

    // 3. The replies' values from their units, then the root moves' answers from the replies.
    void FoldValues() {
        if (Average_)
            FoldSecondsByMean();
        if (Choose_)
            FoldSecondsByChoice();
        if (ByReply_)
            FoldReplies();
    }

    // 4. The choice, and the root seat's move list as the last closing ChooseMove leaves it.
    std::optional<TMove> Finish() {
        const TSearch::TBest best = Choice();
        if (!AnswerOnly_)
            LeaveLastClosing();
        if (!best.Any)
            return std::nullopt;
        return TMove(NodeOf(Board_, best.From), NodeOf(Board_, best.To), best.Value);
    }

private:
    struct TRootMove {
        uint8_t Piece, From, To;
        int32_t Score;
        int32_t Answer = 0;
    };
    struct TReply {
        std::size_t Move; // in Moves_
        uint8_t Piece, From, To;
        int32_t Value = 0;
        bool HasClosing = false;
        uint64_t Draws = 0, Closings = 0;
    };
    struct TSecond {
        std::size_t Reply; // in Replies_
        uint8_t Piece, From, To;
        int32_t Score;
        int32_t Value = 0;
        uint64_t Draws = 0, Closings = 0;
        bool Skipped = false; // bounded: it cannot beat the reply's choice, or its root move
        int32_t Ceiling = 0;  // bounded: the most its answer can be
    };

    const TScoreTable& ScoresOf(int32_t slot) const {
        return ScoreTableOf(*Seats_[static_cast<std::size_t>(slot)]);
    }

    void PlayRootMove(TSearch& search, const TRootMove& m) const {
        search.Play<true>(Root_, m.Piece, m.From, m.To);
    }
    void TakeBackRootMove(TSearch& search, const TRootMove& m) const {
        search.Play<true>(Root_, m.Piece, m.To, m.From);
    }
    // A reply with the root move before it.
    void PlayReply(TSearch& search, const TReply& r) const {
        PlayRootMove(search, Moves_[r.Move]);
        search.Play<true>(Next_, r.Piece, r.From, r.To);
    }
    void TakeBackReply(TSearch& search, const TReply& r) const {
        search.Play<true>(Next_, r.Piece, r.To, r.From);
        TakeBackRootMove(search, Moves_[r.Move]);
    }

    // 1a. Every move of the root seat, in generation order, and which of them are explored.
    void ListMoves() {
        const TScoreTable& scores = ScoresOf(Root_);
        First_.Position().ForEachMove(Root_, [&](uint8_t piece, uint8_t from, uint8_t to) {
            Moves_.push_back({piece, from, to, scores.Score(from, to)});
            return true;
        });
        for (std::size_t i = 0; i < Moves_.size(); ++i)
            if (Explored(Moves_[i].Score))
                Explored_.push_back(i);
    }

    // 1b. The work is shared out by the next seat's replies to the root's moves, not by the
    // root's moves alone: one root move may take far longer than the others. A root move's
    // answer is then the mean of its replies' values, as Visit takes it at the next seat's
    // slot. Only the explored replies are listed.
    void ListReplies() {
        const TScoreTable& answering = ScoresOf(Next_);
        for (const std::size_t i : Explored_) {
            const TRootMove& m = Moves_[i];
            PlayRootMove(First_, m);
            First_.Position().ForEachMove(Next_, [&](uint8_t piece, uint8_t from, uint8_t to) {
                if (Explored(answering.Score(from, to)))
                    Replies_.push_back({i, piece, from, to});
                return true;
            });
            TakeBackRootMove(First_, m);
        }
    }

    // 1c. A reply's subtree can be larger than all the others together, and the threads would
    // wait for the one that has it; with more than two seats a single reply already takes
    // minutes. So the work is the next seat's moves after each reply instead: a reply's value
    // is then put together from theirs as Visit puts it together at that slot. With two
    // seats (three cycles or more) that is the root seat again, whose value is the choice
    // among its moves, and the subtree's result is kept in the table as Visit keeps it; with
    // more seats it is the mean over the explored moves. Every move is listed (the choice
    // needs the unexplored ones' scores), the explored ones are the units.
    void ListSeconds() {
        const TScoreTable& third = ScoresOf(After_);
        for (std::size_t k = 0; k < Replies_.size(); ++k) {
            const TReply& r = Replies_[k];
            PlayReply(First_, r);
            First_.Position().ForEachMove(After_, [&](uint8_t piece, uint8_t from, uint8_t to) {
                const int32_t v = third.Score(from, to);
                if (Explored(v))
                    ExploredSeconds_.push_back(Seconds_.size());
                Seconds_.push_back({k, piece, from, to, v});
                return true;
            });
            TakeBackReply(First_, r);
        }
    }

    // 1d. The units in list order; in a bounded choice (see OrderByBounds) each reply's
    // choice starts from its unexplored moves' scores, the root's from its unexplored moves
    // and those without any unit.
    void OrderUnits() {
        Order_.resize(Items_);
        for (std::size_t k = 0; k < Items_; ++k)
            Order_[k] = k;
        Bounded_ = Choose_ && First_.Bounded() && Below_ - 1 >= 1;
        if (!Bounded_)
            return;
        ReplyBest_ = std::vector<std::atomic<int32_t>>(Replies_.size());
        for (auto& b : ReplyBest_)
            b.store(INT32_MIN, std::memory_order_relaxed);
        for (const TSecond& second : Seconds_)
            if (!Explored(second.Score))
                RaiseTo(ReplyBest_[second.Reply], second.Score);
        RootBest_.store(INT64_MIN, std::memory_order_relaxed);
        UnitsLeft_ = std::vector<std::atomic<uint32_t>>(Moves_.size());
        Abandoned_ = std::vector<std::atomic<bool>>(Moves_.size());
        for (auto& a : Abandoned_)
            a.store(false, std::memory_order_relaxed);
        for (const std::size_t j : ExploredSeconds_)
            UnitsLeft_[Replies_[Seconds_[j].Reply].Move].fetch_add(1, std::memory_order_relaxed);
        for (std::size_t i = 0; i < Moves_.size(); ++i)
            if (!Explored(Moves_[i].Score))
                RaiseRootChoice(Moves_[i].Score, i);
            else if (UnitsLeft_[i].load(std::memory_order_relaxed) == 0)
                Complete(i);
    }

    // 1e. In a bounded choice, once every explored move after a reply has its ceiling: each
    // root move's ceiling (its score and Round(0.3 x the mean of its replies' ceilings), a
    // reply's being the highest final score its moves can reach), and the units ordered so
    // that the best choices are known early and the bounds skip the more: first every unit
    // of the root move with the highest ceiling, then the best scored move after every other
    // reply, then the rest, each reply's from the best scored down.
    void OrderByBounds() {
        std::vector<int32_t> replyCeiling(Replies_.size());
        for (std::size_t k = 0; k < Replies_.size(); ++k)
            replyCeiling[k] = ReplyBest_[k].load(std::memory_order_relaxed);
        for (const std::size_t j : ExploredSeconds_) {
            const TSecond& second = Seconds_[j];
            replyCeiling[second.Reply] =
                std::max(replyCeiling[second.Reply],
                         second.Score + RoundProduct(second.Ceiling, TFactor::ThreeTenths));
        }
        RootCeiling_.resize(Moves_.size());
        for (std::size_t i = 0; i < Moves_.size(); ++i)
            RootCeiling_[i] = FinalOf(i, [&](std::size_t k) { return replyCeiling[k]; });
        std::vector<std::size_t> rank(Moves_.size());
        {
            std::vector<std::size_t> byCeiling(Moves_.size());
            for (std::size_t i = 0; i < byCeiling.size(); ++i)
                byCeiling[i] = i;
            std::stable_sort(byCeiling.begin(), byCeiling.end(), [&](std::size_t a, std::size_t b) {
                return RootCeiling_[a] > RootCeiling_[b];
            });
            for (std::size_t n = 0; n < byCeiling.size(); ++n)
                rank[byCeiling[n]] = n;
        }
        const auto secondOf = [&](std::size_t k) -> const TSecond& {
            return Seconds_[ExploredSeconds_[k]];
        };
        // The best scored explored move after each reply (the first of them).
        std::vector<std::size_t> firstOf(Replies_.size(), SIZE_MAX);
        for (std::size_t k = 0; k < ExploredSeconds_.size(); ++k) {
            std::size_t& f = firstOf[secondOf(k).Reply];
            if (f == SIZE_MAX || secondOf(k).Score > secondOf(f).Score)
                f = k;
        }
        const auto place = [&](std::size_t k) {
            const TSecond& second = secondOf(k);
            const std::size_t r = rank[Replies_[second.Reply].Move];
            return std::make_tuple(r == 0 ? 0 : 1, firstOf[second.Reply] == k ? 0 : 1, r,
                                   second.Reply, -second.Score);
        };
        std::stable_sort(Order_.begin(), Order_.end(),
                         [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    }

    // The root's choice compared as the plain search makes it: the greater final value, and
    // of two equal ones the first in list order.
    static int64_t RootKey(int32_t value, std::size_t move) {
        return static_cast<int64_t>(value) * (int64_t{1} << 32) +
               static_cast<int64_t>(UINT32_MAX - static_cast<uint32_t>(move));
    }
    void RaiseRootChoice(int32_t value, std::size_t move) {
        RaiseTo(RootBest_, RootKey(value, move));
    }
    // A root move's final value from its replies' values (INT32_MIN: a reply without any
    // move, whose choice is 0), as Choice takes it.
    template <typename F> int32_t FinalOf(std::size_t move, F replyValue) const {
        int64_t sum = 0, count = 0;
        for (std::size_t k = 0; k < Replies_.size(); ++k)
            if (Replies_[k].Move == move) {
                const int32_t v = replyValue(k);
                sum += v == INT32_MIN ? 0 : v;
                ++count;
            }
        const int32_t answer = count == 0 ? 0 : static_cast<int32_t>(sum / count);
        return Moves_[move].Score + RoundProduct(answer, TFactor::ThreeTenths);
    }
    // A root move whose every unit is done: its final value, from its replies' choices.
    void Complete(std::size_t move) {
        RaiseRootChoice(
            FinalOf(move,
                    [&](std::size_t k) { return ReplyBest_[k].load(std::memory_order_relaxed); }),
            move);
    }

    // 2a'. In a bounded choice, before the units: the ceiling of unit k's answer.
    void CeilUnit(TSearch& search, std::size_t k) {
        TSecond& second = Seconds_[ExploredSeconds_[k]];
        const TReply& r = Replies_[second.Reply];
        PlayReply(search, r);
        search.Play<true>(After_, second.Piece, second.From, second.To);
        second.Ceiling = search.AnswerCeiling(Below_ - 1);
        search.Play<true>(After_, second.Piece, second.To, second.From);
        TakeBackReply(search, r);
    }

    // 2a. Unit k on one thread's search. Visit at the root slot has used up a cycle before
    // the root's moves.
    void SearchUnit(TSearch& search, std::size_t k) {
        if (Split_) {
            TSecond& second = Seconds_[ExploredSeconds_[Order_[k]]];
            const TReply& r = Replies_[second.Reply];
            const uint64_t draws = search.Draws, closings = search.Closings;
            PlayReply(search, r);
            search.Play<true>(After_, second.Piece, second.From, second.To);
            const int32_t below = Choose_ ? Below_ - 1 : Below_;
            const std::size_t move = r.Move;
            if (Bounded_ &&
                (Abandoned_[move].load(std::memory_order_relaxed) ||
                 RootKey(RootCeiling_[move], move) < RootBest_.load(std::memory_order_relaxed))) {
                // The root move cannot be the choice any more.
                Abandoned_[move].store(true, std::memory_order_relaxed);
                second.Skipped = true;
            } else if (Bounded_ &&
                       second.Score + RoundProduct(second.Ceiling, TFactor::ThreeTenths) <=
                           ReplyBest_[second.Reply].load(std::memory_order_relaxed)) {
                second.Skipped = true;
            } else {
                second.Value = search.Visit<true>(search.NextOf(After_), below, nullptr);
                if (Bounded_)
                    RaiseTo(ReplyBest_[second.Reply],
                            second.Score + RoundProduct(second.Value, TFactor::ThreeTenths));
            }
            search.Play<true>(After_, second.Piece, second.To, second.From);
            TakeBackReply(search, r);
            second.Draws = search.Draws - draws;
            second.Closings = search.Closings - closings;
            if (Bounded_ && UnitsLeft_[move].fetch_sub(1, std::memory_order_acq_rel) == 1 &&
                !Abandoned_[move].load(std::memory_order_relaxed))
                Complete(move);
        } else if (!ByReply_) {
            TRootMove& m = Moves_[Explored_[k]];
            PlayRootMove(search, m);
            m.Answer = search.Visit<true>(Next_, Below_, nullptr);
            TakeBackRootMove(search, m);
        } else {
            TReply& r = Replies_[k];
            const uint64_t draws = search.Draws, closings = search.Closings;
            PlayReply(search, r);
            r.Value = search.Visit<true>(search.NextOf(Next_), Below_, nullptr);
            TakeBackReply(search, r);
            r.Draws = search.Draws - draws;
            r.Closings = search.Closings - closings;
            r.HasClosing = r.Closings != 0;
        }
    }

    // 3a. Each reply's value: the mean over the explored moves after it, truncated toward zero
    // (0 without any), as Visit takes it at that slot.
    void FoldSecondsByMean() {
        std::size_t j = 0;
        for (std::size_t k = 0; k < Replies_.size(); ++k) {
            TReply& r = Replies_[k];
            int64_t sum = 0;
            int32_t count = 0;
            for (; j < Seconds_.size() && Seconds_[j].Reply == k; ++j) {
                const TSecond& second = Seconds_[j];
                if (!Explored(second.Score))
                    continue;
                sum += second.Value;
                ++count;
                r.Draws += second.Draws;
                r.Closings += second.Closings;
            }
            r.Value = count == 0 ? 0 : static_cast<int32_t>(sum / count);
            r.HasClosing = r.Closings != 0;
        }
    }

    // 3b. Each reply's value: the first of the root seat's next moves with the greatest final
    // value (0 without any move), as Visit takes it at the root slot, and kept in the table.
    void FoldSecondsByChoice() {
        std::size_t j = 0;
        for (std::size_t k = 0; k < Replies_.size(); ++k) {
            TReply& r = Replies_[k];
            TSearch::TBest choice;
            TSubtreeResult whole;
            for (; j < Seconds_.size() && Seconds_[j].Reply == k; ++j) {
                const TSecond& second = Seconds_[j];
                if (second.Skipped)
                    continue; // at or below the choice
                int32_t v = second.Score;
                if (Explored(v)) {
                    v += RoundProduct(second.Value, TFactor::ThreeTenths);
                    whole.Draws += second.Draws;
                    whole.Closings += second.Closings;
                }
                if (!choice.Any || v > choice.Value)
                    choice = {second.From, second.To, v, true};
            }
            r.Value = choice.Any ? choice.Value : 0;
            r.Draws = whole.Draws;
            r.Closings = whole.Closings;
            r.HasClosing = r.Closings != 0;
            if (Bounded_ && Abandoned_[r.Move].load(std::memory_order_relaxed))
                continue; // not all of it was searched
            whole.Value = r.Value;
            whole.HasClosing = r.HasClosing;
            PlayReply(First_, r);
            First_.Remember(Root_, Below_ - 1, whole);
            TakeBackReply(First_, r);
        }
    }

    // 3c. Each explored root move's answer: the mean of its replies, truncated toward zero (0
    // without any), kept as Visit keeps a subtree's result.
    void FoldReplies() {
        std::size_t r = 0;
        for (const std::size_t i : Explored_) {
            TRootMove& m = Moves_[i];
            int64_t sum = 0;
            int32_t count = 0;
            TSubtreeResult whole;
            for (; r < Replies_.size() && Replies_[r].Move == i; ++r) {
                sum += Replies_[r].Value;
                ++count;
                whole.HasClosing = whole.HasClosing || Replies_[r].HasClosing;
                whole.Draws += Replies_[r].Draws;
                whole.Closings += Replies_[r].Closings;
            }
            m.Answer = count == 0 ? 0 : static_cast<int32_t>(sum / count);
            if (Bounded_ && Abandoned_[i].load(std::memory_order_relaxed))
                continue;
            whole.Value = m.Answer;
            PlayRootMove(First_, m);
            First_.Remember(Next_, Below_, whole);
            TakeBackRootMove(First_, m);
        }
    }

    // 4a. The first move with the greatest final value.
    TSearch::TBest Choice() const {
        TSearch::TBest best;
        for (std::size_t i = 0; i < Moves_.size(); ++i) {
            const TRootMove& m = Moves_[i];
            if (Bounded_ && Abandoned_[i].load(std::memory_order_relaxed))
                continue; // proved below the choice
            int32_t v = m.Score;
            if (Explored(v))
                v += RoundProduct(m.Answer, TFactor::ThreeTenths);
            if (!best.Any || v > best.Value)
                best = {m.From, m.To, v, true};
        }
        return best;
    }

    // 4b. The last closing position, found again along the last explored way, and the root
    // seat's move list filled from it.
    void LeaveLastClosing() {
        for (std::size_t k = Explored_.size(); k-- > 0;) {
            const TRootMove& m = Moves_[Explored_[k]];
            PlayRootMove(First_, m);
            const bool found = First_.FindLastClosing(Next_, Below_);
            TakeBackRootMove(First_, m);
            if (found)
                break;
        }
        if (First_.HasClosing)
            FillMoves(*Seats_[static_cast<std::size_t>(Root_)], First_.LastClosing, Board_);
    }

    const TSeatSlots& Seats_;
    const int32_t Root_, Depth_;
    TBoard& Board_;
    const TTablePool::TLease* const Tables_;
    const bool AnswerOnly_; // bounds, no draws, no move list (TSearchEffort::AnswerOnly)
    TSearch First_;         // lists the work, folds the values back and finds the last closing
    const int32_t Next_;    // the slot that replies to the root
    const int32_t After_;   // the slot that moves after a reply
    const int32_t Below_;   // the cycles left below the root's, which is used up
    const bool ByReply_;    // the work is the replies or finer (not with a single seat)
    const bool Choose_;     // the work is the moves after each reply, folded by a choice
    const bool Average_;    // the same, folded by their mean
    const bool Split_;      // Choose_ or Average_
    std::vector<TRootMove> Moves_;
    std::vector<std::size_t> Explored_;        // in Moves_
    std::vector<TReply> Replies_;              // the explored replies, by root move in list order
    std::vector<TSecond> Seconds_;             // every move after each reply, in generation order
    std::vector<std::size_t> ExploredSeconds_; // in Seconds_
    std::size_t Items_ = 0;                    // the units of work
    std::vector<std::size_t> Order_;           // the units in the order they are taken
    bool Bounded_ = false; // root moves and the moves after a reply are skipped by bounds
    std::vector<std::atomic<int32_t>> ReplyBest_;  // bounded: each reply's choice so far
    std::atomic<int64_t> RootBest_{0};             // bounded: the root's choice so far (RootKey)
    std::vector<int32_t> RootCeiling_;             // bounded: by root move
    std::vector<std::atomic<uint32_t>> UnitsLeft_; // bounded: by root move
    std::vector<std::atomic<bool>> Abandoned_;     // bounded: proved below the root's choice
};

bool TRootSplit::RunUnits(const TSearchEffort& effort) {
    // A root move is done with its last reply, a reply with its last move after it; either
    // without any at once.
    std::vector<std::atomic<uint32_t>> repliesLeft(Moves_.size());
    std::vector<std::atomic<uint32_t>> secondsLeft(Split_ ? Replies_.size() : 0);
    for (const TReply& r : Replies_)
        repliesLeft[r.Move].fetch_add(1, std::memory_order_relaxed);
    for (const std::size_t j : ExploredSeconds_)
        secondsLeft[Seconds_[j].Reply].fetch_add(1, std::memory_order_relaxed);
    for (std::size_t k = 0; k < secondsLeft.size(); ++k)
        if (secondsLeft[k].load(std::memory_order_relaxed) == 0)
            repliesLeft[Replies_[k].Move].fetch_sub(1, std::memory_order_relaxed);
    TSearchProgress* const progress = effort.Progress;
    if (progress != nullptr) {
        uint32_t done = 0;
        for (const std::size_t i : Explored_)
            done += ByReply_ && repliesLeft[i].load(std::memory_order_relaxed) == 0 ? 1 : 0;
        progress->Moves.store(static_cast<uint32_t>(Explored_.size()), std::memory_order_relaxed);
        progress->MovesDone.store(done, std::memory_order_relaxed);
        progress->Items.store(Items_, std::memory_order_relaxed);
    }

    std::atomic<std::size_t> taken{0};
    auto work = [&](TSearch& search) {
        for (std::size_t k = taken.fetch_add(1); k < Items_; k = taken.fetch_add(1)) {
            SearchUnit(search, k);
            if (search.Stopped)
                return;
            if (progress == nullptr)
                continue;
            progress->ItemsDone.fetch_add(1, std::memory_order_relaxed);
            std::size_t reply = k;
            bool replyDone = true;
            if (Split_) {
                reply = Seconds_[ExploredSeconds_[Order_[k]]].Reply;
                replyDone = secondsLeft[reply].fetch_sub(1, std::memory_order_relaxed) == 1;
            }
            if (!ByReply_ || (replyDone && repliesLeft[Replies_[reply].Move].fetch_sub(
                                               1, std::memory_order_relaxed) == 1))
                progress->MovesDone.fetch_add(1, std::memory_order_relaxed);
        }
    };
    unsigned threads = effort.Threads != 0 ? effort.Threads : std::thread::hardware_concurrency();
    threads = std::max(
        1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(Items_, 1))));
    std::vector<TSearch> searches(threads, First_);
    if (Bounded_) {
        std::atomic<std::size_t> next{0};
        TSearchThreads::Process().Run(threads, [&](unsigned t) {
            for (std::size_t k = next.fetch_add(1); k < Items_; k = next.fetch_add(1))
                CeilUnit(searches[t], k);
        });
        OrderByBounds();
    }
    TSearchThreads::Process().Run(threads, [&](unsigned t) { work(searches[t]); });

    uint64_t draws = 0;
    bool stopped = false;
    for (const TSearch& s : searches) {
        draws += s.Draws;
        stopped = stopped || s.Stopped;
    }
    if (!AnswerOnly_)
        DiscardRandom(2, draws);
    return !stopped;
}

} // namespace

// SearchMove at the root slot with two cycles or more: the next seat's replies to the root's
// moves worth more than 10 (or the moves of the seat after each reply, see below) are taken
// by the process's search threads (ai/SearchThreads.h) one at a time, in list order, each
// searched by that thread's own TSearch; the answers, the choice and the draws are put
// together afterwards in list order. The result is that of the
// plain search: the answers do not depend on which thread found them, the draws are only
// counted, and the last closing position is found again afterwards.
std::optional<TMove> SplitRootSearch(const TSeatSlots& seats, int32_t root, int32_t depth,
                                     TBoard& board, const std::atomic<bool>* stop,
                                     const TSearchEffort& effort) {
    std::optional<TTablePool::TLease> tables;
    if (effort.Transpositions && PresentSeatsOf(seats).Count() == 2)
        tables.emplace(TablePool(), depth >= 3);
    if (tables) {
        tables->Table()->Limit(depth <= 3 ? TableBitsUpToThreeCycles : TableMaxBits);
        if (depth >= 3)
            tables->Memo(true)->Limit(depth > 3           ? ClosingMemoMaxBits
                                      : effort.AnswerOnly ? ClosingMemoBitsBounded
                                                          : ClosingMemoBitsUpToThreeCycles);
    }
    TRootSplit split(seats, root, depth, board, stop, tables ? &*tables : nullptr,
                     effort.AnswerOnly);
    split.ListUnits();
    if (!split.RunUnits(effort))
        return std::nullopt;
    split.FoldValues();
    return split.Finish();
}

} // namespace orv
