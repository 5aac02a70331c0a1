#include "tests/support/AiFixture.h"
#include "tests/support/StartLayout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <utility>

using namespace orv;
using orv::testing::TScriptedDraws;
using orv::testing::TTable;

namespace {

using Pair = std::pair<int, int>;

std::pair<Pair, Pair> Holes(const TMove& m) {
    return {{m.From->X, m.From->Y}, {m.To->X, m.To->Y}};
}

// ChooseMove under the scripted draws; the draws requested go to *requests.
std::optional<TMove> ChooseWith(TPlayer& seat, std::vector<int32_t> script,
                                std::vector<int32_t>* requests = nullptr) {
    TScriptedDraws draws(1, std::move(script));
    const TScopedRandomSource scope(draws);
    auto m = ChooseMove(seat);
    if (requests != nullptr)
        *requests = draws.Requests;
    return m;
}

// Indices of the moves whose score equals the greatest so far (a draw is made at each).
std::vector<int> DrawPoints(const TMoves& list) {
    std::vector<int> points;
    for (int i = 0, best = 0; i < list.Count(); ++i) {
        if (list.Items(i).Value == list.Items(best).Value)
            points.push_back(i);
        else if (list.Items(i).Value > list.Items(best).Value)
            best = i;
    }
    return points;
}

void Place(TPlayer& seat, const std::vector<Pair>& holes) {
    for (auto [x, y] : holes)
        ASSERT_EQ(seat.AddPieceAt(x, y), TAddPiece::Added) << x << "," << y;
}
void Place(TPlayer& seat, const test::TSavedPieces& holes) {
    for (const TSavedSquare& h : holes)
        ASSERT_EQ(seat.AddPieceAt(h.X, h.Y), TAddPiece::Added) << h.X << "," << h.Y;
}

// Checks the law on the ties of `seat`, once for each number of ties from 1 to 4: every
// sequence of draws is tried, and each tie must win its share of them.
void CheckTieBreakLaw(TPlayer& seat, std::set<int>& found) {
    std::vector<int32_t> requests;
    ChooseWith(seat, {}, &requests);
    const std::vector<int> points = DrawPoints(seat.Moves);
    // A draw at every equal score, the first move included, and nowhere else.
    ASSERT_EQ(requests.size(), points.size());
    ASSERT_EQ(points.front(), 0);
    int top = 0;
    for (int i = 0; i < seat.MoveCount(); ++i)
        if (seat.MoveAt(i).Value > seat.MoveAt(top).Value)
            top = i;
    std::vector<int> ties;
    for (int i = 0; i < seat.MoveCount(); ++i)
        if (seat.MoveAt(i).Value == seat.MoveAt(top).Value)
            ties.push_back(i);
    const int k = static_cast<int>(ties.size());
    const int n = static_cast<int>(points.size());
    if (k > 4 || found.count(k) != 0 || n > 16)
        return;
    found.insert(k);
    std::map<std::pair<Pair, Pair>, int> chosen;
    for (int pattern = 0; pattern < (1 << n); ++pattern) {
        std::vector<int32_t> script;
        for (int b = 0; b < n; ++b)
            script.push_back((pattern >> b) & 1);
        const auto m = ChooseWith(seat, script);
        ASSERT_EQ(m->Value, seat.MoveAt(top).Value);
        ++chosen[Holes(*m)];
    }
    for (int j = 0; j < k; ++j) {
        const int denominator = j == 0 ? 1 << (k - 1) : 1 << (k - j);
        EXPECT_EQ(chosen[Holes(seat.MoveAt(ties[static_cast<std::size_t>(j)]))] * denominator,
                  1 << n)
            << k << " ties, tie " << j;
    }
}

} // namespace

// The start layout of seat 1: the jumps (2, -6) -> (0, -4) and (-2, -6) -> (0, -4) share the
// greatest score; one draw at move 0 (equal to itself) and one at the second of the two.
TEST(ChooseMove, TieInTheStartLayoutFollowsTheDraws) {
    for (uint8_t control : {uint8_t{0}, uint8_t{1}}) {
        TTable t({1, 4}, {control, 1});
        std::vector<int32_t> requests;
        const auto keep = ChooseWith(t.Seat(1), {0, 1}, &requests);
        ASSERT_TRUE(keep.has_value());
        EXPECT_EQ(Holes(*keep), std::make_pair(Pair{2, -6}, Pair{0, -4}));
        EXPECT_EQ(keep->Value, control == 0 ? 22 : 46);
        EXPECT_EQ(requests, (std::vector<int32_t>{2, 2}));
        const auto take = ChooseWith(t.Seat(1), {1, 0});
        EXPECT_EQ(Holes(*take), std::make_pair(Pair{-2, -6}, Pair{0, -4}));
        // The seat's own list holds all fourteen scored moves.
        EXPECT_EQ(t.Seat(1).MoveCount(), 14);
    }
}

// Of k moves that share the greatest score the last is chosen with probability 1/2, the one
// before with 1/4, ..., the first two with 1/2^(k-1) each; a lone greatest score is chosen
// whatever the draws: every draw sequence, counted.
TEST(ChooseMove, TieBreakLaw) {
    std::mt19937 rng(5);
    std::set<int> found; // the numbers of ties checked
    for (int walk = 0; walk < 50 && found.size() < 4; ++walk) {
        TTable t({1, 3, 5}, {1, 0, 1});
        int toMove = 1;
        for (int ply = 0; ply < 80 && found.size() < 4 && t.PlayRandom(toMove, rng); ++ply) {
            toMove = t.NextSeat(toMove);
            CheckTieBreakLaw(t.Seat(toMove), found);
        }
    }
    EXPECT_EQ(found.size(), 4u) << "positions with 1, 2, 3 and 4 ties";
}

// Seat 1 walled in on its home point: no step, no jump.
TEST(ChooseMove, NoLegalMoveIsReportedNotGuessed) {
    TTable t({1, 4, 5}, {2, 1, 1}, false);
    Place(t.Seat(1), test::StartHoles(1));
    Place(t.Seat(4), {{-4, -4},
                      {-2, -4},
                      {0, -4},
                      {2, -4},
                      {4, -4},
                      {-5, -3},
                      {-3, -3},
                      {-1, -3},
                      {1, -3},
                      {3, -3}});
    test::TSavedPieces five = test::StartHoles(5);
    five.back() = {5, -3};
    Place(t.Seat(5), five);
    const auto before = t.Snapshot();
    std::vector<int32_t> requests;
    EXPECT_FALSE(ChooseWith(t.Seat(1), {}, &requests).has_value());
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(t.Seat(1).MoveCount(), 0);
    for (int32_t depth : {0, 1, 2})
        EXPECT_FALSE(SearchMove(t.Slots, 0, 0, depth, t.Board).has_value()) << depth;
    // Inside a look-ahead, a position where the root seat cannot move counts as 0 instead of
    // ending the search: seat 5 explores its moves worth more than 10 (none frees seat 1),
    // and each leads to such a position.
    TMoves fives;
    t.Seat(5).GenerateAllMovesInto(fives);
    int explored = 0;
    for (TMove& m : fives) {
        Evaluate(m, t.Seat(5));
        explored += m.Value > 10 ? 1 : 0;
    }
    ASSERT_GT(explored, 0);
    const auto inner = SearchMove(t.Slots, 4, 0, 0, t.Board);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->From, nullptr);
    EXPECT_EQ(inner->Value, 0);
    EXPECT_EQ(t.Snapshot(), before);
}

// High strength with no move worth more than 10: the first move with the greatest plain score,
// without a draw; a raised stop flag ends the search with no move; the board is untouched.
TEST(SearchMove, NothingToExploreAndStop) {
    // Seat 1 packed into its target point (every move goes backward), seat 4 into seat 1's.
    TTable t({1, 4}, {2, 2}, false);
    Place(t.Seat(1), test::TargetHoles(1));
    Place(t.Seat(4), test::TargetHoles(4));
    TPlayer& s1 = t.Seat(1);
    ASSERT_TRUE(s1.HasWon());
    const auto before = t.Snapshot();
    TMoves list;
    s1.GenerateAllMovesInto(list);
    ASSERT_GT(list.Count(), 1);
    int first = 0;
    for (int i = 0; i < list.Count(); ++i) {
        Evaluate(list.Items(i), s1);
        ASSERT_LE(list.Items(i).Value, 10);
        if (list.Items(i).Value > list.Items(first).Value)
            first = i;
    }
    TScriptedDraws draws(3);
    {
        const TScopedRandomSource scope(draws);
        const auto m = SearchMove(t.Slots, 0, 0, 1, t.Board);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(Holes(*m), Holes(list.Items(first)));
        EXPECT_EQ(m->Value, list.Items(first).Value);
        const std::atomic<bool> stop{true};
        EXPECT_FALSE(SearchMove(t.Slots, 3, 3, 1, t.Board, &stop).has_value());
    }
    EXPECT_TRUE(draws.Requests.empty());
    EXPECT_EQ(t.Snapshot(), before);
}
