#include "tests/support/AiFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace orv;
using orv::testing::TTable;

// A stop raised by another thread during a search that would run for minutes (six
// high-strength seats in mid-game) ends it with no move and the position untouched. A search
// that ignores the flag fails here within seconds, not at the test's time limit.
TEST(SearchMove, StopRaisedDuringTheSearchEndsIt) {
    TTable t({1, 2, 3, 4, 5, 6}, {2, 2, 2, 2, 2, 2});
    std::mt19937 rng(3);
    int toMove = 1;
    for (int ply = 0; ply < 30 && t.PlayRandom(toMove, rng); ++ply)
        toMove = t.NextSeat(toMove);
    const auto before = t.Snapshot();
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    std::optional<TMove> result = TMove();
    std::thread worker([&] {
        started = true;
        result = SearchMove(t.Slots, toMove - 1, toMove - 1, 1, t.Board, &stop);
        const std::lock_guard<std::mutex> g(doneLock);
        done = true;
        doneSignal.notify_all();
    });
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    bool stopped = false;
    {
        // Generous for a sanitizer build on a loaded machine; the flag is read at every node.
        std::unique_lock<std::mutex> g(doneLock);
        stopped = doneSignal.wait_for(g, std::chrono::seconds(20), [&] { return done; });
    }
    if (!stopped) {
        // The search still runs on this test's table, so the test cannot return: end the
        // program here, failing.
        std::fprintf(stderr,
                     "%s:%d: Failure\nthe search went on 20 s after its stop flag was "
                     "raised\n",
                     __FILE__, __LINE__);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    worker.join();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(t.Snapshot(), before);
}
