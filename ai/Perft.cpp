#include "ai/Perft.h"

#include "ai/Position.h"

#include <cassert>

namespace orv {

namespace {

struct TPerft {
    TPosition Pos;
    std::array<int, 6> Next{}; // the next present slot after each slot

    uint64_t Count(int slot, int32_t depth) {
        if (depth == 1)
            return Pos.CountMoves(slot);
        uint64_t total = 0;
        Pos.ForEachMove(slot, [&](uint8_t piece, uint8_t from, uint8_t to) {
            Pos.Move(slot, piece, to);
            total += Count(Next[static_cast<std::size_t>(slot)], depth - 1);
            Pos.Move(slot, piece, from);
            return true;
        });
        return total;
    }
};

} // namespace

uint64_t Perft(const TSeatSlots& seats, int32_t seatToMove, int32_t depth) {
    assert(seatToMove >= 1 && seatToMove <= 6);
    const TPlayer* first = seats[static_cast<std::size_t>(seatToMove - 1)];
    assert(first != nullptr);
    if (depth <= 0)
        return 1;
    TPerft perft;
    perft.Pos.Load(seats, *first->Board);
    const TPresentSeats present = PresentSeatsOf(seats);
    for (int s = 0; s < 6; ++s)
        perft.Next[static_cast<std::size_t>(s)] = NextSlot(present, s);
    return perft.Count(seatToMove - 1, depth);
}

} // namespace orv
