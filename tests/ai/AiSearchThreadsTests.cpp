// The process's search threads: kept from one job to the next, every item of a job's shared
// supply done exactly once, a part's exception reaching the caller, and two callers at once
// both served.

#include "ai/SearchThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace orv;

namespace {

// Runs `parts` parts over `items` items; returns how often each item was done.
std::vector<int> RunItems(TSearchThreads& threads, unsigned parts, std::size_t items) {
    std::vector<std::atomic<int>> done(items);
    std::atomic<std::size_t> taken{0};
    threads.Run(parts, [&](unsigned) {
        for (std::size_t k = taken.fetch_add(1); k < items; k = taken.fetch_add(1))
            done[k].fetch_add(1);
    });
    std::vector<int> counts;
    for (const auto& d : done)
        counts.push_back(d.load());
    return counts;
}

} // namespace

TEST(SearchThreads, KeptAcrossJobsAndEveryItemDoneOnce) {
    TSearchThreads threads;
    EXPECT_EQ(RunItems(threads, 1, 50), std::vector<int>(50, 1));
    EXPECT_EQ(threads.Count(), 0u) << "one part runs on the caller alone";
    EXPECT_EQ(RunItems(threads, 6, 5000), std::vector<int>(5000, 1));
    const std::size_t kept = threads.Count();
    EXPECT_GE(kept, 1u);
    EXPECT_LE(kept, 5u);
    for (int job = 0; job < 50; ++job)
        ASSERT_EQ(RunItems(threads, 6, 200), std::vector<int>(200, 1)) << job;
    EXPECT_EQ(threads.Count(), kept) << "no thread started per job";
}

TEST(SearchThreads, APartsExceptionReachesTheCaller) {
    TSearchThreads threads;
    std::atomic<int> started{0};
    EXPECT_THROW(threads.Run(4,
                             [&](unsigned part) {
                                 started.fetch_add(1);
                                 if (part != 0)
                                     throw std::runtime_error("part");
                                 // The caller's part waits for another one to start
                                 // (and throw), else that one would not run at all.
                                 for (int i = 0; i < 5000 && started.load() < 2; ++i)
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             }),
                 std::runtime_error);
    // Still usable afterwards.
    EXPECT_EQ(RunItems(threads, 4, 100), std::vector<int>(100, 1));
}

TEST(SearchThreads, TwoCallersAtOnceAreBothServed) {
    TSearchThreads threads;
    std::vector<int> a, b;
    {
        std::jthread first([&] { a = RunItems(threads, 8, 20000); });
        std::jthread second([&] { b = RunItems(threads, 8, 20000); });
    }
    EXPECT_EQ(a, std::vector<int>(20000, 1));
    EXPECT_EQ(b, std::vector<int>(20000, 1));
}
