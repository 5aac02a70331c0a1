#pragma once
// Helpers of the differential tests: the engine's fast path and the plain reference run on the
// same position with the same scripted draws, and everything they leave behind is compared.

#include "tests/support/AiFixture.h"
#include "tests/support/LiteralAI.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orv::testing {

struct TGameKind {
    std::vector<int> Seats;
    int Walks, Plies;
};

inline const std::vector<TGameKind>& GameKinds() {
    static const std::vector<TGameKind> kinds = {
        {{1, 4}, 6, 100},
        {{1, 3, 5}, 3, 100},
        {{2, 3, 5, 6}, 3, 100},
        {{1, 2, 3, 4, 5, 6}, 3, 120},
    };
    return kinds;
}

inline std::vector<uint8_t> RandomControls(std::size_t n, std::mt19937& rng) {
    std::vector<uint8_t> c;
    for (std::size_t i = 0; i < n; ++i)
        c.push_back(static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 2)(rng)));
    return c;
}

inline std::string MovesText(const TMoves& list) {
    std::string s;
    for (const TMove& m : list)
        s += std::to_string(m.From->Index) + ">" + std::to_string(m.To->Index) + ":" +
             std::to_string(m.Value) + " ";
    return s;
}

inline std::string MovesText(const literal::TLiteralMoves& list) {
    std::string s;
    for (const auto& m : list.Items)
        s += std::to_string(m->From->Index) + ">" + std::to_string(m->To->Index) + ":" +
             std::to_string(m->Value) + " ";
    return s;
}

// Runs one side's SearchMove or ChooseMove with scripted draws and records what it leaves.
struct TOutcome {
    std::optional<TMove> Result;
    std::string SeatMoves;
    std::vector<int32_t> Draws;
};

template <class Run> TOutcome Observe(TPlayer& seat, uint32_t seed, Run run) {
    TScriptedDraws draws(seed);
    TOutcome o;
    {
        const TScopedRandomSource scope(draws);
        o.Result = run();
    }
    o.SeatMoves = MovesText(seat.Moves);
    o.Draws = draws.Requests;
    return o;
}

inline std::optional<TMove> Plain(std::unique_ptr<TMove> m) {
    if (m == nullptr)
        return std::nullopt;
    return *m;
}

inline void ExpectSame(const TOutcome& fast, const TOutcome& plain, const std::string& where) {
    ASSERT_EQ(fast.Result.has_value(), plain.Result.has_value()) << where;
    if (fast.Result) {
        EXPECT_TRUE(SameMove(*fast.Result, *plain.Result))
            << where << ": " << fast.Result->Value << " vs " << plain.Result->Value;
    }
    EXPECT_EQ(fast.SeatMoves, plain.SeatMoves) << where;
    EXPECT_EQ(fast.Draws, plain.Draws) << where;
}

// SearchMove of `seat` from slot `index`, fast and plain, with the same draws.
inline void CompareSearch(TTable& t, int seat, int index, int depth, uint32_t seed,
                          const std::string& where) {
    TPlayer& root = t.Seat(seat);
    const auto before = t.Snapshot();
    const TOutcome fast =
        Observe(root, seed, [&] { return SearchMove(t.Slots, index, seat - 1, depth, t.Board); });
    ASSERT_EQ(t.Snapshot(), before) << where;
    const TOutcome plain = Observe(root, seed, [&] {
        return Plain(literal::SearchMove(t.Slots, index, seat - 1, depth, t.Board));
    });
    ASSERT_EQ(t.Snapshot(), before) << where;
    ExpectSame(fast, plain, where);
}

} // namespace orv::testing
