/*
 * Checks precomputed tables and a shortcut against the slower code they stand in for: the
 * neighbour and landing tables against a board graph, ScoreMove against Evaluate, and
 * DiscardRandom against drawing one number at a time. The tests share no board, and the last one
 * reseeds the generator before both of its passes.
 */
#include "ai/GameAI.h"
#include "ai/Position.h"
#include "ai/Random.h"
#include "ai/ScoreTable.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orv;

// The compact tables must describe exactly the board graph, hole numbers included.
TEST(Position, TablesMatchTheBoardGraph) {
    const TBoard board;
    for (int h = 0; h < HoleCount; ++h) {
        const TNode* n = board.Holes.Items(h);
        const auto hs = static_cast<std::size_t>(h);
        ASSERT_EQ(n->Index, h);
        ASSERT_EQ(BoardTables.X[hs], n->X);
        ASSERT_EQ(BoardTables.Y[hs], n->Y);
        for (int d = 1; d <= 6; ++d) {
            // Directions count from 1 but table columns from 0, so direction 6 is column 5.
            const auto ds = static_cast<std::size_t>(d - 1);
            const TNode* nb = n->Neighbour(d);
            const TNode* land = nb != nullptr ? nb->Neighbour(d) : nullptr;
            // Step and Over hold the same neighbour and may differ only where there is none, each
            // with its own sentinel.
            EXPECT_EQ(BoardTables.Step[hs][ds], nb ? nb->Index : FullSentinel);
            EXPECT_EQ(BoardTables.Over[hs][ds], nb ? nb->Index : EmptySentinel);
            if (nb != nullptr) {
                EXPECT_EQ(BoardTables.Land[hs][ds], land ? land->Index : FullSentinel);
            }
        }
    }
}

// The look-ahead's score tables against the evaluator, for every pair of holes.
TEST(Position, ScoreTablesMatchEvaluateMoveEverywhere) {
    TBoard board;
    for (int number = 1; number <= 6; ++number)
        for (TControl control : {TControl::Person, TControl::Medium}) {
            TPlayer seat(board, number);
            seat.SetControlType(control);
            for (int f = 0; f < HoleCount; ++f)
                for (int t = 0; t < HoleCount; ++t) {
                    // The pairs include f equal to t and holes no legal move joins, so both
                    // scorers must agree there too.
                    TMove m(board.Holes.Items(f), board.Holes.Items(t));
                    Evaluate(m, seat);
                    ASSERT_EQ(ScoreMove(seat, f, t), m.Value)
                        << "seat " << number << ", control " << static_cast<int>(control) << ", "
                        << f << " -> " << t;
                }
        }
}

// Discarding draws must leave the generator where the same number of draws would.
TEST(Random, DiscardEqualsDrawing) {
    for (uint64_t count :
         {uint64_t{0}, uint64_t{1}, uint64_t{2}, uint64_t{7}, uint64_t{1000}, uint64_t{123457}}) {
        // Both passes start from this seed; otherwise the two sequences could not be compared.
        Randomize(99);
        for (uint64_t i = 0; i < count; ++i)
            static_cast<void>(Random(2));
        // The generator's state is compared through its next 64 draws.
        std::vector<int32_t> drawn;
        for (int i = 0; i < 64; ++i)
            drawn.push_back(Random(1000));
        Randomize(99);
        DiscardRandom(2, count);
        std::vector<int32_t> skipped;
        for (int i = 0; i < 64; ++i)
            skipped.push_back(Random(1000));
        EXPECT_EQ(drawn, skipped) << count;
    }
}
