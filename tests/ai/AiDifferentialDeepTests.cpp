// The engine's look-ahead against the plain reference over longer chains of seats and more
// cycles, in a few positions reached by random legal move sequences from the start layouts.

#include "tests/support/AiDifferential.h"

using namespace orv;
using namespace orv::testing;

// `Before` is how many present seats ahead of the root the search starts (0: at the root).
TEST(DifferentialDeep, LongerChainsAndDeeperSearches) {
    struct TCase {
        std::vector<int> Seats;
        int Before, Depth, Plies;
    };
    const std::vector<TCase> cases = {
        {{1, 3, 5}, 0, 1, 30},
        {{1, 3, 5}, 0, 1, 90},
        {{2, 3, 5, 6}, 0, 1, 40},
        {{2, 3, 5, 6}, 0, 1, 80},
        {{1, 2, 3, 4, 5, 6}, 3, 0, 60},
        {{1, 4}, 0, 2, 20},
        {{1, 4}, 0, 2, 60},
        {{1, 4}, 1, 1, 50},
    };
    std::mt19937 rng(4242);
    for (const TCase& c : cases) {
        TTable t(c.Seats, RandomControls(c.Seats.size(), rng));
        int toMove = c.Seats.front();
        for (int ply = 0; ply < c.Plies && t.PlayRandom(toMove, rng); ++ply)
            toMove = t.NextSeat(toMove);
        int root = toMove;
        for (int i = 0; i < c.Before; ++i)
            root = t.NextSeat(root);
        CompareSearch(t, root, toMove - 1, c.Depth, static_cast<uint32_t>(rng()),
                      std::to_string(c.Seats.size()) + " seats, depth " + std::to_string(c.Depth) +
                          ", plies " + std::to_string(c.Plies));
    }
}
