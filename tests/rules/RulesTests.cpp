/*
 * These tests pin the rules to exact values: the star's holes and links, the seats' start and
 * target holes, the turn order and the generated moves. Hole and piece point at each other, and
 * move generation reads that occupancy, so a test sets up a position simply by placing pieces. A
 * board is declared before the seats that stand on it, because their destructors still have to
 * empty its holes. Where a whole move list is compared, a changed generation order fails just as a
 * missing move does.
 */
#include "rules/GameCls.h"
#include "rules/SeatOrder.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace orv;

namespace {

using Pair = std::pair<int, int>;

// Reduces moves to coordinates in list order, so that expected lists can be written as literals;
// the Value of a move is dropped and is not compared.
std::vector<std::pair<Pair, Pair>> MovesOf(const TMoves& list) {
    std::vector<std::pair<Pair, Pair>> out;
    for (const TMove& m : list)
        out.push_back({{m.From->X, m.From->Y}, {m.To->X, m.To->Y}});
    return out;
}

// A seat whose pieces stand on the given holes (unused slots stay empty).
std::unique_ptr<TPlayer> SeatWith(TBoard& b, int number, const std::vector<Pair>& holes) {
    auto p = std::make_unique<TPlayer>(b, number);
    // Slots fill in the order of the list. ASSERT macros need a void function, so a failed
    // placement is only recorded and the seat is still returned.
    for (auto [x, y] : holes)
        EXPECT_EQ(p->AddPieceAt(x, y), TAddPiece::Added);
    return p;
}

} // namespace

TEST(Board, HolesAreTheStarInBuildOrder) {
    TBoard b;
    ASSERT_EQ(b.Holes.Count(), 121);
    std::set<Pair> seen;
    for (int i = 0; i < 121; ++i) {
        const TNode* h = b.Holes.Items(i);
        EXPECT_TRUE(IsHole(h->X, h->Y));
        // Index has to equal the position in Holes, because code that stores an Index fetches the
        // hole back with Holes.Items.
        EXPECT_EQ(h->Index, i);
        seen.insert({h->X, h->Y});
    }
    // A set drops duplicates, so 121 entries prove that no hole is stored twice.
    EXPECT_EQ(seen.size(), 121u);
    auto at = [&](int i) { return Pair{b.Holes.Items(i)->X, b.Holes.Items(i)->Y}; };
    EXPECT_EQ(at(0), Pair(0, 0));
    // Along a row x moves in steps of 2: index 1 is x = 1, index 2 is x = 3 and index 5 is x = 9,
    // then index 6 opens row -2.
    EXPECT_EQ(at(1), Pair(1, -1));
    EXPECT_EQ(at(2), Pair(3, -1));
    EXPECT_EQ(at(5), Pair(9, -1));
    EXPECT_EQ(at(6), Pair(2, -2));
    EXPECT_EQ(at(20), Pair(12, -4));
    EXPECT_EQ(at(21), Pair(2, 0));
    EXPECT_EQ(at(25), Pair(6, 4));
    EXPECT_EQ(at(120), Pair(0, -8));
    EXPECT_EQ(b.Centre, b.Holes.Items(0));
}

TEST(Board, LinksAreCompleteAndSymmetric) {
    TBoard b;
    std::map<int, int> byDegree;
    for (int i = 0; i < 121; ++i) {
        TNode* h = b.Holes.Items(i);
        int degree = 0;
        EXPECT_EQ(h->Occupant(), nullptr);
        for (int d = 1; d <= 6; ++d) {
            TNode* n = h->Neighbour(d);
            // A link must exist exactly when the step lands on a hole, so both a missing link and
            // one leading off the star fail.
            const bool expected = IsHole(h->X + DirX[d], h->Y + DirY[d]);
            ASSERT_EQ(n != nullptr, expected) << h->X << "," << h->Y << " d" << d;
            if (n) {
                ++degree;
                EXPECT_EQ(n->X, h->X + DirX[d]);
                EXPECT_EQ(n->Y, h->Y + DirY[d]);
                EXPECT_EQ(n->Neighbour(Opposite(d)), h);
            }
        }
        ++byDegree[degree];
    }
    // The counts add up to 121: the 6 tips have two neighbours, the 36 other holes along the edges
    // of the points have four, the 6 inner corners such as (8, 0) have five, and the remaining 73
    // have six.
    EXPECT_EQ(byDegree[6], 73);
    EXPECT_EQ(byDegree[5], 6);
    EXPECT_EQ(byDegree[4], 36);
    EXPECT_EQ(byDegree[2], 6);
    // The top tip touches only (1, -7) and (-1, -7), so directions 3 and 4 are the two that lead
    // down.
    TNode* top = b.NodeAt(0, -8);
    EXPECT_TRUE(top->Neighbour(3) && top->Neighbour(4));
    EXPECT_FALSE(top->Neighbour(1) || top->Neighbour(2) || top->Neighbour(5) || top->Neighbour(6));
    // (8, 0) lacks just one neighbour, (10, 0), which lies in the notch between two points.
    EXPECT_EQ(b.NodeAt(8, 0)->Neighbour(2), nullptr);
}

TEST(Board, NodeAtFindsExactlyTheHoles) {
    TBoard b;
    EXPECT_EQ(b.NodeAt(0, 0), b.Centre);
    struct Case {
        int x, y;
        bool hole;
    };
    // Holes have an even x + y, so (1, 0) and (-3, 0) fail on parity alone. Others, such as (4,
    // -6) and (13, 3), have the right parity but lie outside the star, which tests the outline by
    // itself.
    const Case cases[] = {{1, 0, false},         {-3, 0, false},  {14, 0, false},
                          {0, -10, false},       {-13, 5, false}, {4, -6, false},
                          {12, -4, true},        {0, 8, true},    {-12, 4, true},
                          {-1, -7, true},        {13, 3, false},  {-1000001, 1, false},
                          {2147483647, 1, false}};
    for (const Case& c : cases) {
        TNode* n = b.NodeAt(c.x, c.y);
        EXPECT_EQ(n != nullptr, c.hole) << c.x << "," << c.y;
        if (n) {
            EXPECT_EQ(n->X, c.x);
            EXPECT_EQ(n->Y, c.y);
        }
    }
    // The sweep reaches well past the star, whose holes end at x = 12 and y = 8 on either side, so
    // lookup and predicate are also compared outside it.
    for (int y = -20; y <= 20; ++y)
        for (int x = -30; x <= 30; ++x)
            EXPECT_EQ(b.NodeAt(x, y) != nullptr, IsHole(x, y)) << x << "," << y;
    // The extremes of the coordinate type: no overflow, no hole.
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    // Each pair has an even sum, so parity alone cannot reject it. Sums such as hi + 1 or lo + lo
    // do not fit in 32 bits, nor does the absolute value of lo.
    for (auto [x, y] : {Pair{lo, 0}, Pair{hi, 1}, Pair{0, hi - 1}, Pair{1, lo + 1}, Pair{lo, lo},
                        Pair{hi, hi}, Pair{hi, lo + 1}}) {
        EXPECT_FALSE(IsHole(x, y)) << x << "," << y;
        EXPECT_EQ(b.NodeAt(x, y), nullptr) << x << "," << y;
    }
}

TEST(Board, RelocatePieceMovesBothReferences) {
    TBoard b;
    TNode* a = b.NodeAt(0, 0);
    TNode* c = b.NodeAt(2, 0);
    TPiece p(a);
    b.RelocatePiece(a, c);
    EXPECT_EQ(a->Occupant(), nullptr);
    EXPECT_EQ(c->Occupant(), &p);
    EXPECT_EQ(p.Node, c);
    // The piece is a local declared after the board and is destroyed first; clearing the hole
    // keeps the board from pointing at a dead piece.
    c->SetOccupant(nullptr);
}

TEST(Seats, StartLayoutsInSlotOrder) {
    // Indexed by seat number, hence the empty entry 0. Slot order matters as well as the set of
    // holes, since moves are generated slot by slot.
    const std::vector<Pair> expected[7] = {
        {},
        {{0, -8},
         {1, -7},
         {-1, -7},
         {2, -6},
         {0, -6},
         {-2, -6},
         {3, -5},
         {1, -5},
         {-1, -5},
         {-3, -5}},
        {{12, -4},
         {11, -3},
         {10, -4},
         {10, -2},
         {9, -3},
         {8, -4},
         {9, -1},
         {8, -2},
         {7, -3},
         {6, -4}},
        {{12, 4}, {10, 4}, {11, 3}, {8, 4}, {9, 3}, {10, 2}, {6, 4}, {7, 3}, {8, 2}, {9, 1}},
        {{0, 8}, {-1, 7}, {1, 7}, {-2, 6}, {0, 6}, {2, 6}, {-3, 5}, {-1, 5}, {1, 5}, {3, 5}},
        {{-12, 4},
         {-11, 3},
         {-10, 4},
         {-10, 2},
         {-9, 3},
         {-8, 4},
         {-9, 1},
         {-8, 2},
         {-7, 3},
         {-6, 4}},
        {{-12, -4},
         {-10, -4},
         {-11, -3},
         {-8, -4},
         {-9, -3},
         {-10, -2},
         {-6, -4},
         {-7, -3},
         {-8, -2},
         {-9, -1}},
    };
    TBoard b;
    std::vector<std::unique_ptr<TPlayer>> seats;
    for (int n = 1; n <= 6; ++n) {
        // The seats stay alive in the vector, so all sixty pieces share the board when ownership
        // is checked below.
        seats.push_back(std::make_unique<TPlayer>(b, n));
        TPlayer& p = *seats.back();
        p.PlaceStartPieces();
        for (int i = 1; i <= 10; ++i) {
            const TNode* h = p.PieceAt(i)->Node;
            EXPECT_EQ(Pair(h->X, h->Y), expected[n][i - 1]) << "seat " << n << " slot " << i;
            EXPECT_EQ(h->Occupant(), p.PieceAt(i));
            // The home point is the target of the opposite seat.
            TPlayer opposite(b, TargetSeat(n));
            // This seat needs no pieces: InTarget depends on the coordinates alone.
            EXPECT_TRUE(opposite.InTarget(h->X, h->Y));
        }
        EXPECT_FALSE(p.HasWon());
    }
    // Ownership goes by piece and not by slot number: slot 1 of seat 2 is not owned by seat 1,
    // although seat 1 has a slot 1 too.
    for (int n = 1; n <= 6; ++n)
        for (int m = 1; m <= 6; ++m)
            for (int i = 1; i <= 10; ++i)
                EXPECT_EQ(seats[n - 1]->OwnsPiece(seats[m - 1]->PieceAt(i)), n == m);
}

TEST(Seats, WinTestIncludesTheBoundary) {
    TBoard b;
    const std::vector<Pair> bottom = {{0, 8}, {-1, 7}, {1, 7},  {-2, 6}, {0, 6},
                                      {2, 6}, {-3, 5}, {-1, 5}, {1, 5},  {3, 5}};
    // The temporary seat dies at the end of this statement and empties its holes, so the next one
    // can stand on the same holes.
    EXPECT_TRUE(SeatWith(b, 1, bottom)->HasWon());
    auto nine = bottom;
    // (0, 4) is one row short of the target, which begins at row 5, so nine pieces home and one
    // just outside is no win.
    nine.back() = {0, 4};
    EXPECT_FALSE(SeatWith(b, 1, nine)->HasWon());

    TPlayer s5(b, 5), s6(b, 6);
    // (9, -1) and (6, 4) are corner holes on the inner edge of their targets, while (8, 0) is next
    // to (9, -1) but already outside.
    EXPECT_TRUE(s5.InTarget(9, -1));
    EXPECT_TRUE(s6.InTarget(6, 4));
    EXPECT_FALSE(s5.InTarget(8, 0));
    // Each target test selects exactly ten holes.
    for (int n = 1; n <= 6; ++n) {
        TPlayer p(b, n);
        int count = 0;
        for (int i = 0; i < 121; ++i)
            count += p.InTarget(b.Holes.Items(i)->X, b.Holes.Items(i)->Y);
        EXPECT_EQ(count, 10) << n;
    }
}

TEST(Seats, AddPieceAtReportsBadHolesAndIgnoresAFullSeat) {
    TBoard b;
    TPlayer p(b, 1);
    EXPECT_EQ(p.AddPieceAt(1, 0), TAddPiece::NoHole);
    EXPECT_EQ(p.AddPieceAt(20, 0), TAddPiece::NoHole);
    // A refused placement uses up no slot, so the first success below still lands in slot 1.
    EXPECT_EQ(p.PieceAt(1), nullptr);
    EXPECT_EQ(p.AddPieceAt(0, 0), TAddPiece::Added);
    EXPECT_EQ(p.AddPieceAt(0, 0), TAddPiece::Occupied);
    EXPECT_EQ(b.Centre->Occupant(), p.PieceAt(1));
    EXPECT_EQ(p.PieceAt(2), nullptr);
    TPlayer q(b, 2);
    // The ten holes zigzag between rows -2 and -1, from (-8, -2) to (1, -1), which keeps x + y
    // even and avoids the piece on the centre.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(q.AddPieceAt(-8 + i, i % 2 == 0 ? -2 : -1), TAddPiece::Added);
    // (0, 2) is a free hole, so only the lack of a slot can cause the refusal, and the hole must
    // stay empty.
    EXPECT_EQ(q.AddPieceAt(0, 2), TAddPiece::SlotsFull);
    EXPECT_EQ(b.NodeAt(0, 2)->Occupant(), nullptr);
}

TEST(Seats, DestructorEmptiesItsHoles) {
    TBoard b;
    {
        TPlayer p(b, 3);
        p.PlaceStartPieces();
        p.GenerateAllMoves();
    }
    for (int i = 0; i < 121; ++i)
        EXPECT_EQ(b.Holes.Items(i)->Occupant(), nullptr);
}

TEST(Seats, SetControlTypeTable) {
    TBoard b;
    TPlayer p(b, 1);
    EXPECT_EQ(p.Evaluator, TEvaluator::None);
    // High comes first so that the depth is 1 when the seat passes to a person; otherwise a kept
    // depth would look the same as one reset to 0.
    p.SetControlType(TControl::High);
    EXPECT_EQ(p.Evaluator, TEvaluator::Computer);
    EXPECT_EQ(p.SearchDepth, 1);
    p.SetControlType(TControl::Person);
    EXPECT_EQ(p.Evaluator, TEvaluator::Hint);
    EXPECT_EQ(p.SearchDepth, 1); // a person's seat keeps the depth it had
    p.SetControlType(TControl::Medium);
    EXPECT_EQ(p.Evaluator, TEvaluator::Computer);
    EXPECT_EQ(p.SearchDepth, 0);
    p.SetControlType(static_cast<TControl>(7));
    EXPECT_EQ(p.ControlType, static_cast<TControl>(7));
    EXPECT_EQ(p.Evaluator, TEvaluator::Computer);
    EXPECT_EQ(p.SearchDepth, 0);
}

TEST(SeatOrder, NextAndPreviousSkipAbsentSeatsAndWrap) {
    struct Case {
        std::vector<int> seats;
        int from;
        int next;
        int previous;
    };
    const std::vector<Case> cases = {
        {{1, 4}, 0, 1, 4},       // before the first turn: the lowest seat
        {{2, 3, 5, 6}, 6, 2, 5}, // wraps from 6 to 1 and skips absent seats
        {{2, 3, 5, 6}, 2, 3, 6}, // and back from 1 to 6
        {{3}, 3, 3, 3},          // a lone seat comes back to itself
        {{}, 4, 4, 4},           // no seat at all: nowhere to go
        {{1, 2, 3, 4, 5, 6}, 4, 5, 3},
    };
    for (const Case& c : cases) {
        TPresentSeats present;
        for (int s : c.seats)
            present.Add(s);
        EXPECT_EQ(NextSeat(present, c.from), c.next) << "from " << c.from;
        EXPECT_EQ(PreviousSeat(present, c.from), c.previous) << "from " << c.from;
    }
    // Undo walks back exactly the turns that play walked forward.
    TPresentSeats present;
    for (int s : {1, 3, 4, 6})
        present.Add(s);
    // The round trip holds only from a present seat: from absent seat 2, next gives 3 and previous
    // of 3 gives 1.
    for (int s : {1, 3, 4, 6}) {
        EXPECT_EQ(PreviousSeat(present, NextSeat(present, s)), s);
        EXPECT_EQ(NextSeat(present, PreviousSeat(present, s)), s);
    }
}

TEST(Moves, StartLayoutOfSeatOneInGenerationOrder) {
    TBoard b;
    TPlayer p(b, 1), q(b, 4);
    p.PlaceStartPieces();
    q.PlaceStartPieces();
    p.GenerateAllMoves();
    // The three pieces on row -6 jump the front row, two moves each, and the four on row -5 step
    // forward, two moves each: 6 + 8 = 14. The pieces behind them are blocked, because every
    // landing hole is taken.
    const std::vector<std::pair<Pair, Pair>> expected = {
        {{2, -6}, {4, -4}},   {{2, -6}, {0, -4}},   {{0, -6}, {2, -4}},  {{0, -6}, {-2, -4}},
        {{-2, -6}, {0, -4}},  {{-2, -6}, {-4, -4}}, {{3, -5}, {4, -4}},  {{3, -5}, {2, -4}},
        {{1, -5}, {2, -4}},   {{1, -5}, {0, -4}},   {{-1, -5}, {0, -4}}, {{-1, -5}, {-2, -4}},
        {{-3, -5}, {-2, -4}}, {{-3, -5}, {-4, -4}}};
    EXPECT_EQ(MovesOf(p.Moves), expected);
    EXPECT_EQ(p.MoveCount(), 14);
    EXPECT_THROW(p.MoveAt(14), std::out_of_range);
}

TEST(Moves, JumpChainsDepthFirstWithoutRepeats) {
    TBoard b;
    auto mover = SeatWith(b, 1, {{0, 0}});
    // The first jump, over (1, -1), lands on (2, -2). From there (3, -3) leads to (4, -4) and (4,
    // -2) to (6, -2), while (-2, 0) gives the separate jump to (-4, 0). Both seats must stay
    // alive, or their holes would empty.
    auto others = SeatWith(b, 2, {{1, -1}, {3, -3}, {4, -2}, {-2, 0}});
    TMoves list;
    list.AddMovesFrom(b.Centre, b.Centre);
    // Single steps come before jumps, and every move starts at the original hole however many hops
    // it took. Jumping back to a hole already reached adds nothing.
    const std::vector<std::pair<Pair, Pair>> expected = {
        {{0, 0}, {2, 0}},  {{0, 0}, {1, 1}},  {{0, 0}, {-1, 1}}, {{0, 0}, {-1, -1}},
        {{0, 0}, {2, -2}}, {{0, 0}, {4, -4}}, {{0, 0}, {6, -2}}, {{0, 0}, {-4, 0}}};
    EXPECT_EQ(MovesOf(list), expected);
}

TEST(Moves, LonePiecesStepOnly) {
    TBoard b;
    auto centre = SeatWith(b, 1, {{0, 0}});
    TMoves list;
    list.AddMovesFrom(b.Centre, b.Centre);
    EXPECT_EQ(MovesOf(list), (std::vector<std::pair<Pair, Pair>>{{{0, 0}, {1, -1}},
                                                                 {{0, 0}, {2, 0}},
                                                                 {{0, 0}, {1, 1}},
                                                                 {{0, 0}, {-1, 1}},
                                                                 {{0, 0}, {-2, 0}},
                                                                 {{0, 0}, {-1, -1}}}));
    auto tip = SeatWith(b, 2, {{12, 4}});
    TMoves tipList;
    tipList.AddMovesFrom(b.NodeAt(12, 4), b.NodeAt(12, 4));
    EXPECT_EQ(tipList.Count(), 2);
}

TEST(Moves, TryMoveOnlyAlongTheList) {
    TBoard b;
    TPlayer p(b, 1);
    p.PlaceStartPieces();
    TPiece* piece = p.PieceAt(7); // (3, -5)
    p.GeneratePieceMoves(piece);
    ASSERT_EQ(p.MoveCount(), 2);
    EXPECT_FALSE(p.TryMove(piece, b.NodeAt(0, 0)));
    EXPECT_FALSE(p.TryMove(piece, nullptr));
    EXPECT_EQ(piece->Node, b.NodeAt(3, -5));
    EXPECT_TRUE(p.TryMove(piece, b.NodeAt(4, -4)));
    EXPECT_EQ(piece->Node, b.NodeAt(4, -4));
    EXPECT_EQ(b.NodeAt(3, -5)->Occupant(), nullptr);
    // TryMove leaves the list as it was, so after a move it still describes the old position until
    // moves are generated again.
    EXPECT_EQ(p.MoveCount(), 2);
}

TEST(Moves, IndexOfMoveGivesTheLastMatch) {
    TBoard b;
    TMoves list;
    EXPECT_EQ(list.IndexOfMove(b.Centre, b.NodeAt(2, 0)), -1);
    for (int i = 0; i < 3; ++i)
        list.Add(TMove(b.Centre, b.NodeAt(2, 0)));
    // Add accepts duplicates, giving indices 0 to 2. Deleting one shifts the later entries down,
    // so the last match moves from 2 to 1.
    EXPECT_EQ(list.IndexOfMove(b.Centre, b.NodeAt(2, 0)), 2);
    list.Delete(1);
    EXPECT_EQ(list.IndexOfMove(b.Centre, b.NodeAt(2, 0)), 1);
    EXPECT_THROW(list.Delete(5), std::out_of_range);
}

TEST(Moves, GenerateIntoRefillsTheList) {
    TBoard b;
    TPlayer p(b, 4);
    p.PlaceStartPieces();
    TMoves list;
    // This entry starts from an empty hole, so generation cannot produce it; finding it afterwards
    // would mean the old contents were kept.
    list.Add(TMove(b.Centre, b.NodeAt(2, 0), 99));
    p.GenerateAllMovesInto(list);
    EXPECT_EQ(list.Count(), 14);
    EXPECT_EQ(list.IndexOfMove(b.Centre, b.NodeAt(2, 0)), -1);
}
