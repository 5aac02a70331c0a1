#include "rules/GameCls.h"
#include "rules/GoalDistance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace orv;

namespace {

// The ten holes of seat `seat`'s target point, in the board's build order.
std::vector<TBoardPoint> TargetHoles(int32_t seat) {
    TBoard board;
    std::vector<TBoardPoint> out;
    for (int i = 0; i < board.Holes.Count(); ++i) {
        const TNode* h = board.Holes.Items(i);
        if (InTargetOf(seat, h->X, h->Y))
            out.push_back({h->X, h->Y});
    }
    return out;
}

// The target point with `leave` left empty and the pieces `outside` added.
std::array<TBoardPoint, 10> TargetBut(int32_t seat, const std::vector<TBoardPoint>& leave,
                                      const std::vector<TBoardPoint>& outside) {
    std::vector<TBoardPoint> holes;
    for (const TBoardPoint& p : TargetHoles(seat))
        if (std::find(leave.begin(), leave.end(), p) == leave.end())
            holes.push_back(p);
    holes.insert(holes.end(), outside.begin(), outside.end());
    std::array<TBoardPoint, 10> out{};
    EXPECT_EQ(holes.size(), 10u);
    std::copy_n(holes.begin(), std::min<std::size_t>(10, holes.size()), out.begin());
    return out;
}

} // namespace

TEST(GoalDistance, StartIsTheSameForEverySeat) {
    // Every piece must cross the whole star: for seat 1 the rows of the target minus the rows
    // of the home, (8 + 2*7 + 3*6 + 4*5) + (8 + 2*7 + 3*6 + 4*5) = 120.
    TBoard board;
    for (int32_t seat = 1; seat <= 6; ++seat) {
        TPlayer p(board, seat);
        p.PlaceStartPieces();
        EXPECT_EQ(GoalDistance(p), 120) << "seat " << seat;
    }
}

TEST(GoalDistance, HandCountedPositions) {
    struct TCase {
        std::string Name;
        int32_t Seat;
        std::vector<TBoardPoint> Leave, Outside;
        int32_t Expected;
    };
    const std::vector<TCase> cases = {
        {"won", 1, {}, {}, 0},
        {"won, seat 5", 5, {}, {}, 0},
        {"one piece one step out", 1, {{3, 5}}, {{4, 4}}, 1},
        {"one piece one step out, seat 4", 4, {{-3, -5}}, {{-2, -4}}, 1},
        {"the tip left empty, a piece in the centre", 1, {{0, 8}}, {{0, 0}}, 8},
        {"seat 4 with a piece four rows short", 4, {{0, -8}}, {{0, -4}}, 4},
        // Nine rows down and nine half-steps across: one diagonal step a row.
        {"a piece on another point's tip", 1, {{3, 5}}, {{12, -4}}, 9},
        // Along the row to the point's edge, then in: 4 steps across and 1 down.
        {"a piece on the far side of the row", 1, {{-3, 5}}, {{-12, 4}}, 5},
        // (4,4) to (3,5) and (2,4) to (-3,5): 1 + 3; the other way round costs 3 + 1 as well,
        // and any longer chain through the occupied holes no less.
        {"two pieces out", 1, {{3, 5}, {-3, 5}}, {{4, 4}, {2, 4}}, 4},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GoalDistance(c.Seat, TargetBut(c.Seat, c.Leave, c.Outside)), c.Expected)
            << c.Name;
}

TEST(GoalDistance, TakesTheBestPairing) {
    // Seat 1's target with (-3,5) and (3,5) empty, pieces on the tips of the two points beside
    // it: each to the near side costs 1 + 4, crossed over 1 + 7 each.
    EXPECT_EQ(GoalDistance(1, TargetBut(1, {{-3, 5}, {3, 5}}, {{12, 4}, {-12, 4}})), 10);
    EXPECT_EQ(GoalDistance(1, TargetBut(1, {{-3, 5}, {3, 5}}, {{-12, 4}, {12, 4}})), 10);
}

TEST(StepDistance, WalksTheStar) {
    EXPECT_EQ(StepDistance({0, 0}, {0, 0}), 0);
    EXPECT_EQ(StepDistance({0, 0}, {2, 0}), 1);
    EXPECT_EQ(StepDistance({0, -8}, {0, 8}), 16);
    EXPECT_EQ(StepDistance({12, -4}, {-12, 4}), 16); // 8 diagonal, 8 along the rows
    // Tip to tip of neighbouring points: round through the middle's edge.
    EXPECT_EQ(StepDistance({12, -4}, {12, 4}), 8);
    EXPECT_EQ(StepDistance({0, -8}, {12, -4}), 8);
    EXPECT_EQ(StepDistance({0, -8}, {12, -4}), StepDistance({12, -4}, {0, -8}));
}
