#include "ai/Perft.h"

#include "ai/Position.h"

#include <cassert>
#include <vector>

namespace orv {

namespace {

// The count of the last move is where the time goes. Its moves are counted, not made, and piece
// by piece: a piece's count stays right while its hole and the occupancy of every hole its
// generation looked at stay the same, so after a move of the seat before only the pieces whose
// moves looked at that move's two holes are counted again.
struct TPerft {
    TPosition Pos;
    std::array<int, 6> Next{}; // the next present slot after each slot
    const std::atomic<bool>* Stop = nullptr;
    TSearchProgress* Progress = nullptr; // of the first move only

    struct TPieceCount {
        uint8_t Origin = FullSentinel; // no piece stands there: the first use counts
        THoleMask Looked, Seen;        // the holes looked at, and which of them were occupied
        uint32_t Count = 0;
    };
    std::array<std::array<TPieceCount, 10>, 6> Counts{};
    std::vector<TPieceCount> Again = std::vector<TPieceCount>(std::size_t{10} * HoleCount);

    void CountPiece(int slot, int k, TPieceCount& c) const {
        c.Origin = Pos.PieceHole(slot, k);
        c.Count = 0;
        c.Looked = THoleMask{};
        Pos.ForEachPieceMove(
            slot, k,
            [&c](uint8_t, uint8_t, uint8_t) {
                ++c.Count;
                return true;
            },
            &c.Looked);
        c.Seen = Pos.Occupied() & c.Looked;
    }

    // The kept counts of `slot` made right for the current position.
    void Refresh(int slot) {
        const THoleMask& occupied = Pos.Occupied();
        for (int k = 0; k < 10; ++k) {
            TPieceCount& c = Counts[static_cast<std::size_t>(slot)][static_cast<std::size_t>(k)];
            if (c.Origin != Pos.PieceHole(slot, k) || (occupied & c.Looked) != c.Seen)
                CountPiece(slot, k, c);
        }
    }

    uint64_t Count(int slot, int32_t depth, bool first = false) {
        if (depth == 1)
            return Pos.CountMoves(slot);
        // Looked at where a count takes long enough for one look not to matter.
        if (depth >= 3 && Stop != nullptr && Stop->load(std::memory_order_relaxed))
            return 0;
        const int next = Next[static_cast<std::size_t>(slot)];
        uint64_t total = 0;
        if (depth == 2 && next != slot) {
            // Every move of `slot`, then the moves of `next` counted from the kept counts.
            Refresh(next);
            const auto& kept = Counts[static_cast<std::size_t>(next)];
            Pos.ForEachMove(slot, [&](uint8_t piece, uint8_t from, uint8_t to) {
                THoleMask changed;
                changed.Set(from);
                changed.Set(to);
                Pos.Move(slot, piece, to);
                for (int k = 0; k < 10; ++k) {
                    const TPieceCount& c = kept[static_cast<std::size_t>(k)];
                    if ((c.Looked & changed) == THoleMask{}) {
                        total += c.Count;
                    } else {
                        // A second store, by piece and destination, serves the same move met
                        // again after other moves elsewhere.
                        TPieceCount& again = Again[static_cast<std::size_t>(k) * HoleCount + to];
                        if (again.Origin != c.Origin ||
                            (Pos.Occupied() & again.Looked) != again.Seen)
                            CountPiece(next, k, again);
                        total += again.Count;
                    }
                }
                Pos.Move(slot, piece, from);
                return true;
            });
            return total;
        }
        if (first && Progress != nullptr) {
            const uint32_t moves = Pos.CountMoves(slot);
            Progress->Moves.store(moves, std::memory_order_relaxed);
            Progress->Items.store(moves, std::memory_order_relaxed);
        }
        Pos.ForEachMove(slot, [&](uint8_t piece, uint8_t from, uint8_t to) {
            Pos.Move(slot, piece, to);
            total += Count(next, depth - 1);
            Pos.Move(slot, piece, from);
            if (first && Progress != nullptr) {
                Progress->MovesDone.fetch_add(1, std::memory_order_relaxed);
                Progress->ItemsDone.fetch_add(1, std::memory_order_relaxed);
            }
            return true;
        });
        return total;
    }
};

} // namespace

uint64_t Perft(const TSeatSlots& seats, int32_t seatToMove, int32_t depth,
               const std::atomic<bool>* stop, TSearchProgress* progress) {
    assert(seatToMove >= 1 && seatToMove <= 6);
    const TPlayer* first = seats[static_cast<std::size_t>(seatToMove - 1)];
    assert(first != nullptr);
    if (depth <= 0)
        return 1;
    TPerft perft;
    perft.Stop = stop;
    perft.Progress = progress;
    perft.Pos.Load(seats, *first->Board);
    const TPresentSeats present = PresentSeatsOf(seats);
    for (int s = 0; s < 6; ++s)
        perft.Next[static_cast<std::size_t>(s)] = NextSlot(present, s);
    return perft.Count(seatToMove - 1, depth, /*first=*/true);
}

} // namespace orv
