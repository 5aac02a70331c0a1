// The engine's fast path against the plain reference: the same moves in the same order with
// the same scores, the same choices under the same draws, and the same look-ahead results, in
// positions reached by random legal move sequences from the start layouts.

#include "ai/Perft.h"
#include "tests/support/AiDifferential.h"

using namespace orv;
using namespace orv::testing;

namespace {

// Walks random legal move sequences from the start layout of every kind of game and calls
// `visit(table, seat to move, where, rng)` in each position reached; stops at a fatal failure.
template <class TVisit> void ForEachRandomPosition(uint32_t seed, const TVisit& visit) {
    std::mt19937 rng(seed);
    for (const TGameKind& kind : GameKinds())
        for (int walk = 0; walk < kind.Walks; ++walk) {
            TTable t(kind.Seats, RandomControls(kind.Seats.size(), rng));
            int toMove = kind.Seats.front();
            for (int ply = 0; ply < kind.Plies; ++ply) {
                const std::string where = std::to_string(kind.Seats.size()) + " seats, walk " +
                                          std::to_string(walk) + ", ply " + std::to_string(ply);
                visit(t, toMove, where, rng);
                if (::testing::Test::HasFatalFailure())
                    return;
                if (!t.PlayRandom(toMove, rng))
                    break;
                toMove = t.NextSeat(toMove);
            }
        }
}

} // namespace

TEST(Differential, GenerationScoresAndChoiceInRandomPositions) {
    ForEachRandomPosition(
        20240611, [](TTable& t, int, const std::string& where, std::mt19937& rng) {
            for (const auto& seat : t.Seats) {
                TMoves rules;
                seat->GenerateAllMovesInto(rules);
                literal::TLiteralMoves plainList;
                literal::GenerateAllMovesInto(*seat, plainList);
                ASSERT_EQ(MovesText(rules), MovesText(plainList)) << where;
                const uint32_t seed = static_cast<uint32_t>(rng());
                const TOutcome fast = Observe(*seat, seed, [&] { return ChooseMove(*seat); });
                const TOutcome plain =
                    Observe(*seat, seed, [&] { return Plain(literal::ChooseMove(*seat)); });
                ExpectSame(fast, plain, where + ", seat " + std::to_string(seat->Number));
            }
        });
}

TEST(Differential, OneCycleOfLookAheadInRandomPositions) {
    ForEachRandomPosition(777,
                          [](TTable& t, int toMove, const std::string& where, std::mt19937& rng) {
                              const uint32_t seed = static_cast<uint32_t>(rng());
                              // Medium strength: no cycle, the closing choice alone.
                              CompareSearch(t, toMove, toMove - 1, 0, seed, where + ", medium");
                              // The full cycle with two seats; with more, the cycle from the seat
                              // just before the root (every seat in turn plays that part).
                              if (t.Seats.size() == 2) {
                                  CompareSearch(t, toMove, toMove - 1, 1, seed, where);
                              } else {
                                  CompareSearch(t, t.NextSeat(toMove), toMove - 1, 0, seed, where);
                              }
                          });
}

// Perft counts its last two moves from kept per-piece counts: every twentieth position of the
// walks, counted three moves deep, against the reference that makes every move.
TEST(Differential, PerftInRandomPositions) {
    int visited = 0;
    ForEachRandomPosition(
        2026, [&](TTable& t, int toMove, const std::string& where, std::mt19937&) {
            if (visited++ % 20 != 0)
                return;
            EXPECT_EQ(Perft(t.Slots, toMove, 3), literal::Perft(t.Slots, toMove, 3)) << where;
        });
}
