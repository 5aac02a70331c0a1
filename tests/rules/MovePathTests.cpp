// The way a move travels: steps, single jumps, chains, its two ends, and positions where no
// way exists; checked on the position before the move and on the one after it.

#include "rules/GameCls.h"
#include "rules/MovePath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace orv;

namespace {

using Pair = std::pair<int, int>;

std::vector<Pair> Coordinates(const std::vector<const TNode*>& path) {
    std::vector<Pair> out;
    for (const TNode* h : path)
        out.emplace_back(h->X, h->Y);
    return out;
}

// True when every hop of `path` is a step (only as the whole way) or a jump over an occupied
// neighbour into an empty hole, on the position before the move (the mover still on path[0]).
bool IsRealWay(const std::vector<const TNode*>& path) {
    if (path.size() < 2)
        return false;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const TNode* a = path[i];
        const TNode* b = path[i + 1];
        bool ok = false;
        for (int d = 1; d <= 6; ++d) {
            const TNode* n = a->Neighbour(d);
            if (n == b && path.size() == 2 && b->Occupant() == nullptr)
                ok = true;
            if (n != nullptr && n->Occupant() != nullptr && n->Neighbour(d) == b &&
                b->Occupant() == nullptr)
                ok = true;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool IsStep(const TNode* a, const TNode* b) {
    for (int d = 1; d <= 6; ++d)
        if (a->Neighbour(d) == b)
            return true;
    return false;
}

struct TWayCase {
    const char* Name;
    Pair Mover;
    std::vector<Pair> Others;
    Pair To;
    std::vector<Pair> Way; // empty: no way
};

} // namespace

TEST(MovePath, FollowsStepsJumpsAndChainsOnTheBoard) {
    // The chain position: a piece on (0, 0) with others on (1, -1), (3, -3), (4, -2), (-2, 0).
    const std::vector<Pair> chain = {{1, -1}, {3, -3}, {4, -2}, {-2, 0}};
    // A ring of pieces round (2, -2): (4, 0) is one jump over (2, 0) away, and also two
    // further jumps round the ring; only the single jump is shortest.
    const std::vector<Pair> ring = {{1, -1}, {2, 0}, {3, -1}};
    const std::vector<TWayCase> cases = {
        {"step right", {0, 0}, {}, {2, 0}, {{0, 0}, {2, 0}}},
        {"step from a tip", {0, -8}, {}, {1, -7}, {{0, -8}, {1, -7}}},
        {"step beside a piece", {0, 0}, {{2, 0}}, {1, 1}, {{0, 0}, {1, 1}}},
        {"single jump", {0, 0}, {{2, 0}}, {4, 0}, {{0, 0}, {4, 0}}},
        {"jump into the top point", {0, -4}, {{1, -5}}, {2, -6}, {{0, -4}, {2, -6}}},
        {"chain of two", {0, 0}, chain, {4, -4}, {{0, 0}, {2, -2}, {4, -4}}},
        {"chain turning at its landing", {0, 0}, chain, {6, -2}, {{0, 0}, {2, -2}, {6, -2}}},
        {"jump left", {0, 0}, chain, {-4, 0}, {{0, 0}, {-4, 0}}},
        {"a direct jump beats the way round", {0, 0}, ring, {4, 0}, {{0, 0}, {4, 0}}},
        {"the way round where the direct jump is missing",
         {0, 0},
         {{1, -1}, {3, -1}},
         {4, 0},
         {{0, 0}, {2, -2}, {4, 0}}},
        {"a hole out of reach", {0, 0}, chain, {8, 0}, {}},
        {"a landing two steps away but nothing to jump", {0, 0}, {}, {4, 0}, {}},
        {"the origin itself", {0, 0}, chain, {0, 0}, {}},
    };
    for (const TWayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBoard board;
        TPlayer mover(board, 1);
        ASSERT_EQ(mover.AddPieceAt(c.Mover.first, c.Mover.second), TAddPiece::Added);
        TPlayer others(board, 4);
        for (const auto& [x, y] : c.Others)
            ASSERT_EQ(others.AddPieceAt(x, y), TAddPiece::Added);
        TNode* from = board.NodeAt(c.Mover.first, c.Mover.second);
        TNode* to = board.NodeAt(c.To.first, c.To.second);
        const std::vector<const TNode*> before = FindMovePath(from, to);
        EXPECT_EQ(Coordinates(before), c.Way);
        if (c.Way.empty())
            continue;
        EXPECT_TRUE(IsRealWay(before));
        // After the move the same way: the mover counts as still standing on its origin.
        board.RelocatePiece(from, to);
        EXPECT_EQ(Coordinates(FindMovePath(from, to)), c.Way);
    }
}

namespace {

// The fewest jumps that bring the piece on `from` to `to`, by widening the set of landings one
// jump at a time; 0 when no chain gets there.
int FewestJumps(const TNode* from, const TNode* to) {
    std::set<const TNode*> reached = {from};
    for (int jumps = 1; jumps <= 36; ++jumps) {
        std::set<const TNode*> next = reached;
        for (const TNode* h : reached)
            for (int d = 1; d <= 6; ++d) {
                const TNode* over = h->Neighbour(d);
                if (over == nullptr || (over->Occupant() == nullptr && over != from))
                    continue;
                const TNode* landing = over->Neighbour(d);
                if (landing != nullptr && landing->Occupant() == nullptr)
                    next.insert(landing);
            }
        if (next.count(to) != 0)
            return jumps;
        if (next == reached)
            return 0;
        reached = std::move(next);
    }
    return 0;
}

} // namespace

TEST(MovePath, EveryGeneratedMoveHasAShortestRealWay) {
    // Crowded positions drawn by a fixed generator: every generated move of every piece has a
    // real way from its origin to its destination, with no fewer jumps possible.
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    int chains = 0;
    for (int round = 0; round < 40; ++round) {
        TBoard board;
        std::vector<std::unique_ptr<TPlayer>> seats;
        for (int s = 1; s <= 6; ++s) {
            auto p = std::make_unique<TPlayer>(board, s);
            for (int k = 0; k < 10; ++k) {
                const TNode* h = board.Holes.Items(static_cast<int>(next(121)));
                if (h->Occupant() == nullptr)
                    p->AddPieceAt(h->X, h->Y);
            }
            seats.push_back(std::move(p));
        }
        for (const auto& p : seats)
            for (int k = 1; k <= 10; ++k) {
                const TPiece* piece = p->PieceAt(k);
                if (piece == nullptr)
                    continue;
                TMoves moves;
                moves.AddMovesFrom(piece->Node, piece->Node);
                for (const TMove& m : moves) {
                    const std::vector<const TNode*> way = FindMovePath(m.From, m.To);
                    ASSERT_TRUE(IsRealWay(way))
                        << m.From->X << "," << m.From->Y << " -> " << m.To->X << "," << m.To->Y;
                    EXPECT_EQ(way.front(), m.From);
                    EXPECT_EQ(way.back(), m.To);
                    if (way.size() > 2 || !IsStep(m.From, m.To)) {
                        EXPECT_EQ(static_cast<int>(way.size()) - 1, FewestJumps(m.From, m.To));
                        chains += way.size() > 2 ? 1 : 0;
                    }
                }
            }
    }
    EXPECT_GT(chains, 0) << "the positions should hold chains of jumps";
}
