/*
 * Copies the live board into a bit mask and hole indices, then counts moves from that copy alone.
 */
#include "ai/Position.h"

#include <cassert>

namespace orv {

void TPosition::Load(const TSeatSlots& seats, const TBoard& board) {
    assert(board.Holes.Count() == HoleCount);
    Occupied_ = THoleMask{};
    // Clearing the mask dropped this bit too; without it, steps off the board would be listed as
    // moves to hole 122.
    Occupied_.Set(FullSentinel);
    for (int h = 0; h < HoleCount; ++h)
        if (board.Holes.Items(h)->Occupant() != nullptr)
            Occupied_.Set(static_cast<unsigned>(h));
    for (std::size_t s = 0; s < 6; ++s) {
        const TPlayer* p = seats[s];
        Present_[s] = p != nullptr;
        // Zeroed for absent seats as well, so leftovers of an earlier load cannot upset
        // operator==.
        Pieces_[s] = {};
        if (p == nullptr)
            continue;
        for (int k = 0; k < 10; ++k) {
            const TPiece* piece = p->PieceAt(k + 1);
            assert(piece != nullptr && piece->Node->Occupant() == piece);
            Pieces_[s][static_cast<std::size_t>(k)] = static_cast<uint8_t>(piece->Node->Index);
        }
    }
}

uint32_t TPosition::CountMoves(int slot) const {
    uint32_t n = 0;
    ForEachMove(slot, [&n](uint8_t, uint8_t, uint8_t) {
        ++n;
        return true;
    });
    return n;
}

} // namespace orv
