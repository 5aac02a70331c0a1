// The memory of closing choices and the table of subtrees: a result comes back only for
// exactly the position it was kept for, and threads that share them never read a
// half-written entry.

#include "ai/Transpositions.h"

#include "tests/support/AiFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace orv;
using namespace orv::testing;

namespace {

constexpr int Root = 0; // seat 1

// Positions that differ in the smallest ways: the other seat's piece on other holes, and the
// root seat's first two pieces on each other's holes (the same occupancy).
struct TPositions {
    TPositions() {
        TTable t({1, 4}, {2, 2});
        Start.Load(t.Slots, t.Board);
        Swapped = Start;
        const uint8_t a = Start.PieceHole(Root, 0), b = Start.PieceHole(Root, 1);
        const uint8_t empty = FirstEmpty(Start);
        Swapped.Move(Root, 0, empty);
        Swapped.Move(Root, 1, a);
        Swapped.Move(Root, 0, b);
        for (uint8_t h = 0; h < HoleCount && Others.size() < 40; ++h)
            if (!Start.Occupied().Test(h)) {
                TPosition p = Start;
                p.Move(3, 0, h);
                Others.push_back(p);
            }
    }
    static uint8_t FirstEmpty(const TPosition& p) {
        uint8_t h = 0;
        while (p.Occupied().Test(h))
            ++h;
        return h;
    }
    TPosition Start, Swapped;
    std::vector<TPosition> Others;
};

TClosingMemo::TResult ResultOf(std::size_t i) {
    return {static_cast<int32_t>(i * 9) - 190, static_cast<uint32_t>(i + 1)};
}

} // namespace

TEST(ClosingMemo, GivesBackOnlyWhatWasKeptForThatVeryPosition) {
    const TPositions p;
    ASSERT_EQ(p.Start.Occupied(), p.Swapped.Occupied());
    ASSERT_NE(p.Start, p.Swapped);
    TClosingMemo memo(4, 4);
    TClosingMemo::TResult r;
    EXPECT_FALSE(memo.Find(7, p.Start, Root, r)) << "a new memory knows nothing";

    memo.Store(7, p.Start, Root, {-193, 480});
    ASSERT_TRUE(memo.Find(7, p.Start, Root, r));
    EXPECT_EQ(r.Best, -193);
    EXPECT_EQ(r.Draws, 480u);
    // The same hash, so the same entries: the key decides.
    EXPECT_FALSE(memo.Find(7, p.Swapped, Root, r)) << "same holes, pieces in another order";
    EXPECT_FALSE(memo.Find(7, p.Others[0], Root, r)) << "another occupancy";

    // Two positions of one hash are both kept; a third may push one out, never mix them.
    memo.Store(7, p.Swapped, Root, {192, 1});
    ASSERT_TRUE(memo.Find(7, p.Start, Root, r));
    EXPECT_EQ(r.Best, -193);
    ASSERT_TRUE(memo.Find(7, p.Swapped, Root, r));
    EXPECT_EQ(r.Best, 192);
    memo.Store(7, p.Others[0], Root, {5, 2});
    ASSERT_TRUE(memo.Find(7, p.Others[0], Root, r));
    EXPECT_EQ(r.Best, 5);
    EXPECT_EQ(r.Draws, 2u);
    int kept = 0;
    for (const TPosition* q : {&p.Start, &p.Swapped})
        if (memo.Find(7, *q, Root, r)) {
            EXPECT_EQ(r.Best, q == &p.Start ? -193 : 192);
            ++kept;
        }
    EXPECT_EQ(kept, 1);
}

TEST(ClosingMemo, ResultsThatDoNotFitAreNotKept) {
    const TPositions p;
    TClosingMemo memo(4, 4);
    TClosingMemo::TResult r;
    for (const TClosingMemo::TResult& odd :
         {TClosingMemo::TResult{40000, 3}, TClosingMemo::TResult{-40000, 3},
          TClosingMemo::TResult{3, 0}, TClosingMemo::TResult{3, 70000}}) {
        memo.Store(1, p.Start, Root, odd);
        EXPECT_FALSE(memo.Find(1, p.Start, Root, r)) << odd.Best << " " << odd.Draws;
    }
}

// Many threads store and look up 40 positions that share four entries: whatever a look-up
// finds must be that position's own result, whole; in the table of subtrees alike.
TEST(ClosingMemo, ThreadsNeverReadAHalfWrittenEntry) {
    const TPositions p;
    TClosingMemo memo(2, 2);
    TTranspositions table(2, 2);
    std::vector<std::jthread> threads;
    std::vector<int> wrong(8, 0), found(8, 0);
    for (std::size_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t round = 0; round < 4000; ++round) {
                const std::size_t i = (round * 7 + t * 5) % p.Others.size();
                const uint64_t hash = i % 3; // two buckets, heavily shared
                TClosingMemo::TResult r;
                if (memo.Find(hash, p.Others[i], Root, r)) {
                    ++found[t];
                    const TClosingMemo::TResult want = ResultOf(i);
                    if (r.Best != want.Best || r.Draws != want.Draws)
                        ++wrong[t];
                } else {
                    memo.Store(hash, p.Others[i], Root, ResultOf(i));
                }
                TTranspositionKey key;
                key.Occupied = p.Others[i].Occupied().W;
                key.RootPieces = p.Others[i].Pieces(Root);
                key.Depth = static_cast<int8_t>(i % 3);
                TSubtreeResult s;
                if (table.Find(hash, key, s)) {
                    ++found[t];
                    if (s.Value != ResultOf(i).Best || s.Draws != i * 977 ||
                        s.HasClosing != (i % 2 == 0))
                        ++wrong[t];
                } else {
                    table.Store(hash, key, {ResultOf(i).Best, i % 2 == 0, i * 977, i});
                }
            }
        });
    threads.clear();
    int total = 0;
    for (std::size_t t = 0; t < 8; ++t) {
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
        total += found[t];
    }
    EXPECT_GT(total, 0);
}

// Both tables start small and double as they fill: whatever is found after a doubling is the
// result kept for that very key, and a cleared table (as the next search gets it) knows nothing.
TEST(ClosingMemo, TablesThatGrowFindOnlyWhatWasKeptAndForgetAllWhenCleared) {
    const TPositions p;
    TClosingMemo memo(2, 10);
    TTranspositions table(2, 10);
    auto hashOf = [](std::size_t i) { return (uint64_t{i} * 0x9e3779b97f4a7c15ULL) >> 4; };
    auto keyOf = [&](std::size_t i) {
        const TPosition& pos = p.Others[i % p.Others.size()];
        TTranspositionKey key;
        key.Occupied = pos.Occupied().W;
        key.RootPieces = pos.Pieces(Root);
        const auto k = static_cast<int8_t>(i / p.Others.size());
        key.Slot = static_cast<int8_t>(k % 6);
        key.Depth = static_cast<int8_t>(k / 6);
        return key;
    };
    // Ten slots and depths of forty positions: the key tells them apart.
    constexpr std::size_t n = 400;
    for (int round = 0; round < 2; ++round) {
        int foundMemo = 0, foundTable = 0;
        for (std::size_t i = 0; i < n; ++i) {
            memo.Store(hashOf(i), p.Others[i % p.Others.size()], Root,
                       ResultOf(i % p.Others.size()));
            table.Store(hashOf(i), keyOf(i), {static_cast<int32_t>(i), true, i + 1, 1});
        }
        for (std::size_t i = 0; i < n; ++i) {
            TClosingMemo::TResult r;
            if (memo.Find(hashOf(i), p.Others[i % p.Others.size()], Root, r)) {
                // Each position is stored under ten hashes, always with its own result.
                ++foundMemo;
                EXPECT_EQ(r.Best, ResultOf(i % p.Others.size()).Best);
            }
            TSubtreeResult s;
            if (table.Find(hashOf(i), keyOf(i), s)) {
                ++foundTable;
                EXPECT_EQ(s.Value, static_cast<int32_t>(i));
                EXPECT_EQ(s.Draws, i + 1);
            }
        }
        EXPECT_GT(foundMemo, 40) << "round " << round;
        EXPECT_GT(foundTable, 40) << "round " << round;
        memo.Clear();
        table.Clear();
        for (std::size_t i = 0; i < n; ++i) {
            TClosingMemo::TResult r;
            TSubtreeResult s;
            EXPECT_FALSE(memo.Find(hashOf(i), p.Others[i % p.Others.size()], Root, r));
            EXPECT_FALSE(table.Find(hashOf(i), keyOf(i), s));
        }
    }
}
