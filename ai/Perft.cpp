#include "ai/Perft.h"

#include <cassert>

namespace orv {

namespace {

uint64_t PerftFrom(const TSeatSlots& seats, TBoard& board, int32_t slot, int32_t depth) {
    if (depth == 0)
        return 1;
    const TPlayer& p = *seats[static_cast<std::size_t>(slot)];
    int32_t next = (slot + 1) % 6;
    while (seats[static_cast<std::size_t>(next)] == nullptr)
        next = (next + 1) % 6;
    TMoves list;
    p.GenerateAllMovesInto(list);
    if (depth == 1)
        return static_cast<uint64_t>(list.Count());
    uint64_t total = 0;
    for (const TMove& m : list) {
        board.RelocatePiece(m.From, m.To);
        total += PerftFrom(seats, board, next, depth - 1);
        board.RelocatePiece(m.To, m.From);
    }
    return total;
}

} // namespace

uint64_t Perft(const TSeatSlots& seats, int32_t seatToMove, int32_t depth) {
    assert(seatToMove >= 1 && seatToMove <= 6);
    TPlayer* first = seats[static_cast<std::size_t>(seatToMove - 1)];
    assert(first != nullptr);
    return PerftFrom(seats, *first->Board, seatToMove - 1, depth);
}

} // namespace orv
