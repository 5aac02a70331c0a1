#include "tests/AiFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orv;
using orv::testing::TTable;

// A stop raised by another thread during a search that would run for minutes (six
// high-strength seats in mid-game) ends it with no move and the position untouched.
TEST(SearchMove, StopRaisedDuringTheSearchEndsIt) {
    TTable t({1, 2, 3, 4, 5, 6}, {2, 2, 2, 2, 2, 2});
    std::mt19937 rng(3);
    int toMove = 1;
    for (int ply = 0; ply < 30 && t.PlayRandom(toMove, rng); ++ply)
        toMove = t.NextSeat(toMove);
    const auto before = t.Snapshot();
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::optional<TMove> result = TMove();
    std::thread worker([&] {
        started = true;
        result = SearchMove(t.Slots, toMove - 1, toMove - 1, 1, t.Board, &stop);
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    worker.join();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(t.Snapshot(), before);
}
