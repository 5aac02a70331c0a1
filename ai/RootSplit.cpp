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
#include <memory>
#include <thread>
#include <vector>

namespace orv {

namespace {

// The table and the memory of closing choices start small and grow with what a search stores
// (ai/Transpositions.h). Two cycles meet some ten thousand subtrees; three in the middle game
// tens of millions, of which the table keeps the larger ones, and some 130 million distinct
// closing positions, most of which repeat soon after they are first met. A search of three
// cycles or fewer keeps the two within 256 MB together (table 192 MB, memory 32 MB at most);
// four cycles, which run for many seconds, may use the whole 640 MB.
constexpr unsigned TableMinBits = 14, TableMaxBits = 23;             // 768 KB to 384 MB
constexpr unsigned ClosingMemoMinBits = 14, ClosingMemoMaxBits = 23; // 512 KB to 256 MB
constexpr unsigned TableBitsUpToThreeCycles = 22, ClosingMemoBitsUpToThreeCycles = 20;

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
            tables->Memo(true)->Limit(depth <= 3 ? ClosingMemoBitsUpToThreeCycles
                                                 : ClosingMemoMaxBits);
    }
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
        if (Explored(moves[i].Score))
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
                if (Explored(answering.Score(from, to)))
                    replies.push_back({i, piece, from, to});
                return true;
            });
            first.Play<true>(root, m.Piece, m.To, m.From);
        }
    }
    if (tables)
        tables->Table()->Expect(
            ExpectedTableBits(depth, byReply ? replies.size() : explored.size()));
    // A reply's subtree can be larger than all the others together, and the threads would
    // wait for the one that has it; with more than two seats a single reply already takes
    // minutes. So the work is the next seat's moves after each reply instead: a reply's value
    // is then put together from theirs as Visit puts it together at that slot. With two
    // seats (three cycles or more) that is the root seat again, whose value is the choice
    // among its moves, and the subtree's result is kept in the table as Visit keeps it; with
    // more seats it is the mean over the explored moves.
    const int32_t after = first.NextOf(next); // the slot that moves after a reply
    const bool choose = byReply && after == root && depth >= 3 && tables.has_value();
    // Not where the seat after the reply closes the last cycle (three seats, one cycle): its
    // answers are closing choices that Visit folds from scores shared by all of them, which
    // a split into single closings would compute again for each.
    const bool average = byReply && after != root && !(below == 0 && first.NextOf(after) == root);
    const bool split = choose || average;
    struct TSecond {
        std::size_t Reply; // in replies
        uint8_t Piece, From, To;
        int32_t Score;
        int32_t Value = 0;
        uint64_t Draws = 0, Closings = 0;
    };
    std::vector<TSecond> seconds; // every move after each reply, in generation order
    std::vector<std::size_t> exploredSeconds;
    if (split) {
        const TScoreTable& third = ScoreTableOf(*seats[static_cast<std::size_t>(after)]);
        for (std::size_t k = 0; k < replies.size(); ++k) {
            const TReply& r = replies[k];
            const TRootMove& m = moves[r.Move];
            first.Play<true>(root, m.Piece, m.From, m.To);
            first.Play<true>(next, r.Piece, r.From, r.To);
            first.Position().ForEachMove(after, [&](uint8_t piece, uint8_t from, uint8_t to) {
                const int32_t v = third.Score(from, to);
                if (Explored(v))
                    exploredSeconds.push_back(seconds.size());
                seconds.push_back({k, piece, from, to, v});
                return true;
            });
            first.Play<true>(next, r.Piece, r.To, r.From);
            first.Play<true>(root, m.Piece, m.To, m.From);
        }
    }
    const std::size_t items = split     ? exploredSeconds.size()
                              : byReply ? replies.size()
                                        : explored.size();
    // A root move is done with its last reply, a reply with its last move after it; either
    // without any at once.
    std::vector<std::atomic<uint32_t>> repliesLeft(moves.size());
    std::vector<std::atomic<uint32_t>> secondsLeft(split ? replies.size() : 0);
    for (const TReply& r : replies)
        repliesLeft[r.Move].fetch_add(1, std::memory_order_relaxed);
    for (const std::size_t j : exploredSeconds)
        secondsLeft[seconds[j].Reply].fetch_add(1, std::memory_order_relaxed);
    for (std::size_t k = 0; k < secondsLeft.size(); ++k)
        if (secondsLeft[k].load(std::memory_order_relaxed) == 0)
            repliesLeft[replies[k].Move].fetch_sub(1, std::memory_order_relaxed);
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
            if (split) {
                TSecond& second = seconds[exploredSeconds[k]];
                const TReply& r = replies[second.Reply];
                const TRootMove& m = moves[r.Move];
                const uint64_t draws = search.Draws, closings = search.Closings;
                search.Play<true>(root, m.Piece, m.From, m.To);
                search.Play<true>(next, r.Piece, r.From, r.To);
                search.Play<true>(after, second.Piece, second.From, second.To);
                // Visit at the root slot has used up a cycle before its moves.
                second.Value =
                    search.Visit<true>(search.NextOf(after), choose ? below - 1 : below, nullptr);
                search.Play<true>(after, second.Piece, second.To, second.From);
                search.Play<true>(next, r.Piece, r.To, r.From);
                search.Play<true>(root, m.Piece, m.To, m.From);
                second.Draws = search.Draws - draws;
                second.Closings = search.Closings - closings;
            } else if (!byReply) {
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
                std::size_t reply = k;
                bool replyDone = true;
                if (split) {
                    reply = seconds[exploredSeconds[k]].Reply;
                    replyDone = secondsLeft[reply].fetch_sub(1, std::memory_order_relaxed) == 1;
                }
                if (!byReply || (replyDone && repliesLeft[replies[reply].Move].fetch_sub(
                                                  1, std::memory_order_relaxed) == 1))
                    progress->MovesDone.fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    unsigned threads = effort.Threads != 0 ? effort.Threads : std::thread::hardware_concurrency();
    threads = std::max(
        1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(items, 1))));
    std::vector<TSearch> searches(threads, first);
    TSearchThreads::Process().Run(threads, [&](unsigned t) { work(searches[t]); });
    uint64_t draws = 0;
    bool stopped = false;
    for (const TSearch& s : searches) {
        draws += s.Draws;
        stopped = stopped || s.Stopped;
    }
    DiscardRandom(2, draws);
    if (stopped)
        return std::nullopt;
    if (average) {
        // Each reply's value: the mean over the explored moves after it, truncated toward zero
        // (0 without any), as Visit takes it at that slot.
        std::size_t j = 0;
        for (std::size_t k = 0; k < replies.size(); ++k) {
            TReply& r = replies[k];
            int64_t sum = 0;
            int32_t count = 0;
            for (; j < seconds.size() && seconds[j].Reply == k; ++j) {
                const TSecond& second = seconds[j];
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
    if (choose) {
        // Each reply's value: the first of the root seat's next moves with the greatest final
        // value (0 without any move), as Visit takes it at the root slot.
        std::size_t j = 0;
        for (std::size_t k = 0; k < replies.size(); ++k) {
            TReply& r = replies[k];
            TSearch::TBest choice;
            TSubtreeResult whole;
            for (; j < seconds.size() && seconds[j].Reply == k; ++j) {
                const TSecond& second = seconds[j];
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
            whole.Value = r.Value;
            whole.HasClosing = r.HasClosing;
            const TRootMove& m = moves[r.Move];
            first.Play<true>(root, m.Piece, m.From, m.To);
            first.Play<true>(next, r.Piece, r.From, r.To);
            first.Remember(root, below - 1, whole);
            first.Play<true>(next, r.Piece, r.To, r.From);
            first.Play<true>(root, m.Piece, m.To, m.From);
        }
    }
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
        if (Explored(v))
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

} // namespace orv
