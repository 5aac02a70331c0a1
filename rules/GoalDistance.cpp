#include "rules/GoalDistance.h"

#include "rules/GameCls.h"
#include "rules/Star.h"

#include <cassert>
#include <cstddef>
#include <limits>

namespace orv {

namespace {

using TDistances = std::array<std::array<uint8_t, HoleCount>, HoleCount>;

// The hole number of (x, y) through a grid over the coordinates' span.
struct THoleNumbers {
    std::array<std::array<int8_t, 17>, 25> Grid{};
    THoleNumbers() {
        for (auto& column : Grid)
            column.fill(TStar::OffBoard);
        for (std::size_t h = 0; h < HoleCount; ++h)
            Grid[static_cast<std::size_t>(Star.X[h] + 12)]
                [static_cast<std::size_t>(Star.Y[h] + 8)] = static_cast<int8_t>(h);
    }
    std::size_t Of(TBoardPoint p) const {
        assert(IsHole(p.X, p.Y));
        return static_cast<std::size_t>(
            Grid[static_cast<std::size_t>(p.X + 12)][static_cast<std::size_t>(p.Y + 8)]);
    }
};

const THoleNumbers& HoleNumbers() {
    static const THoleNumbers numbers;
    return numbers;
}

// All pairs by a breadth-first walk from every hole: the star is not convex, so the way
// between two points may have to go round through the middle.
TDistances MakeDistances() {
    TDistances d{};
    for (std::size_t s = 0; s < HoleCount; ++s) {
        auto& row = d[s];
        row.fill(std::numeric_limits<uint8_t>::max());
        std::array<std::size_t, HoleCount> queue{};
        std::size_t head = 0, tail = 0;
        row[s] = 0;
        queue[tail++] = s;
        while (head < tail) {
            const std::size_t h = queue[head++];
            for (std::size_t dir = 1; dir <= 6; ++dir) {
                const int8_t n = Star.Neighbour[h][dir];
                if (n == TStar::OffBoard)
                    continue;
                const auto next = static_cast<std::size_t>(n);
                if (row[next] != std::numeric_limits<uint8_t>::max())
                    continue;
                row[next] = static_cast<uint8_t>(row[h] + 1);
                queue[tail++] = next;
            }
        }
    }
    return d;
}

const TDistances& Distances() {
    static const TDistances distances = MakeDistances();
    return distances;
}

// The ten holes of each seat's target point, by hole number.
struct TTargets {
    std::array<std::array<std::size_t, 10>, 7> Holes{}; // [seat 1..6]
    TTargets() {
        for (int32_t seat = 1; seat <= 6; ++seat) {
            std::size_t k = 0;
            for (std::size_t h = 0; h < HoleCount; ++h)
                if (InTargetOf(seat, Star.X[h], Star.Y[h]))
                    Holes[static_cast<std::size_t>(seat)][k++] = h;
            assert(k == 10);
        }
    }
};

const TTargets& Targets() {
    static const TTargets targets;
    return targets;
}

// The least total cost of a perfect assignment of a square cost matrix (rows to columns), by
// the Hungarian method with potentials: O(n^3), a thousand steps for ten pieces.
template <std::size_t N> int32_t LeastAssignment(const std::array<std::array<int32_t, N>, N>& a) {
    constexpr int32_t Infinite = std::numeric_limits<int32_t>::max() / 2;
    // 1-based as the method is usually written; column 0 is the free row's place.
    std::array<int32_t, N + 1> u{}, v{};
    std::array<std::size_t, N + 1> p{}, way{};
    for (std::size_t i = 1; i <= N; ++i) {
        p[0] = i;
        std::size_t j0 = 0;
        std::array<int32_t, N + 1> minv;
        minv.fill(Infinite);
        std::array<bool, N + 1> used{};
        do {
            used[j0] = true;
            const std::size_t i0 = p[j0];
            int32_t delta = Infinite;
            std::size_t j1 = 0;
            for (std::size_t j = 1; j <= N; ++j) {
                if (used[j])
                    continue;
                const int32_t cur = a[i0 - 1][j - 1] - u[i0] - v[j];
                if (cur < minv[j]) {
                    minv[j] = cur;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            for (std::size_t j = 0; j <= N; ++j) {
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            const std::size_t j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    return -v[0];
}

} // namespace

int32_t StepDistance(TBoardPoint from, TBoardPoint to) {
    const THoleNumbers& numbers = HoleNumbers();
    return Distances()[numbers.Of(from)][numbers.Of(to)];
}

int32_t GoalDistance(int32_t seat, const std::array<TBoardPoint, 10>& pieces) {
    assert(seat >= 1 && seat <= 6);
    const THoleNumbers& numbers = HoleNumbers();
    const TDistances& d = Distances();
    const auto& targets = Targets().Holes[static_cast<std::size_t>(seat)];
    std::array<std::array<int32_t, 10>, 10> cost{};
    for (std::size_t i = 0; i < 10; ++i) {
        const std::size_t from = numbers.Of(pieces[i]);
        for (std::size_t j = 0; j < 10; ++j)
            cost[i][j] = d[from][targets[j]];
    }
    return LeastAssignment(cost);
}

int32_t GoalDistance(const TPlayer& seat) {
    std::array<TBoardPoint, 10> pieces{};
    for (int k = 1; k <= 10; ++k) {
        const TNode* node = seat.PieceAt(k)->Node;
        pieces[static_cast<std::size_t>(k - 1)] = {node->X, node->Y};
    }
    return GoalDistance(seat.Number, pieces);
}

} // namespace orv
