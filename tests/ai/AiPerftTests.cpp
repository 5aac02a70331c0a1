/*
 * Compares Perft's counts of move sequences from the start layouts with fixed numbers, depth by
 * depth. One TStartPosition serves all depths of a row, so each count relies on the earlier ones
 * having left the board as it was; the occupied holes are compared at the end.
 */
#include "ai/Perft.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orv;

namespace {

// A game's seats in their start layouts, with the slot view the engine uses.
struct TStartPosition {
    explicit TStartPosition(const std::vector<int>& numbers) {
        for (int n : numbers) {
            Seats.push_back(std::make_unique<TPlayer>(Board, n));
            Seats.back()->PlaceStartPieces();
            // Slots are indexed by seat number minus one; seats not in the game keep the empty
            // slot from Slots{}.
            Slots[static_cast<std::size_t>(n - 1)] = Seats.back().get();
        }
    }
    // Declared before Seats, so the board is built before the players that refer to it and
    // destroyed after them.
    TBoard Board;
    std::vector<std::unique_ptr<TPlayer>> Seats;
    TSeatSlots Slots{};
};

// Lists the occupied holes in board order, without telling whose piece stands there.
std::vector<std::pair<int, int>> Occupancy(const TBoard& b) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < b.Holes.Count(); ++i)
        if (b.Holes.Items(i)->Occupant() != nullptr)
            out.push_back({b.Holes.Items(i)->X, b.Holes.Items(i)->Y});
    return out;
}

} // namespace

TEST(Perft, CountsFromTheStartLayouts) {
    struct TRow {
        std::vector<int> Seats;
        std::vector<uint64_t> Counts; // depths 1, 2, ...
    };
    const std::vector<TRow> rows = {
        {{1, 4}, {14, 196, 4760, 115600, 3188520}},
        {{1, 2, 3, 4, 5, 6}, {14, 199, 2828, 40189, 571130}},
    };
    for (const TRow& row : rows) {
        TStartPosition pos(row.Seats);
        const auto before = Occupancy(pos.Board);
        // Depth 0 counts the position itself as one.
        EXPECT_EQ(Perft(pos.Slots, row.Seats.front(), 0), 1u);
        for (std::size_t d = 0; d < row.Counts.size(); ++d)
            EXPECT_EQ(Perft(pos.Slots, row.Seats.front(), static_cast<int32_t>(d + 1)),
                      row.Counts[d])
                << row.Seats.size() << " seats, depth " << d + 1;
        EXPECT_EQ(Occupancy(pos.Board), before);
    }
}
