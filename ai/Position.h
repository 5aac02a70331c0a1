#pragma once
// A compact copy of a position for the computer player's look-ahead and for move counting:
// the occupancy of the 121 holes as a bit mask, the hole of every piece of every present seat,
// and neighbour and jump tables derived from the star (rules/Star.h). Holes are numbered as in
// the board's Holes list (TNode::Index), so a compact hole maps back to its TNode at once.
//
// Move generation here lists exactly the moves of TPlayer::GenerateAllMovesInto, in the same
// order, without allocating. A TPosition is a plain value: each search works on its own copy,
// so the live board is never touched while it runs.

#include "rules/GameCls.h"
#include "rules/SeatOrder.h"

#include <array>
#include <cstdint>

namespace orv {

// The six seat slots of a game: slot i holds seat i + 1, or nullptr.
using TSeatSlots = std::array<TPlayer*, 6>;

inline TPresentSeats PresentSeatsOf(const TSeatSlots& seats) {
    TPresentSeats present;
    for (int32_t n = 1; n <= 6; ++n)
        if (seats[static_cast<std::size_t>(n - 1)] != nullptr)
            present.Add(n);
    return present;
}

// The slot that moves after slot s (0..5), skipping empty slots; s itself when no other slot
// is taken.
inline int NextSlot(const TPresentSeats& present, int s) {
    return NextSeat(present, s + 1) - 1;
}

// Two pseudo-holes that stand for "off the board": one that is always empty (so a jump over
// it never happens) and one that is always occupied (so nothing ever lands or steps there).
inline constexpr uint8_t EmptySentinel = 121;
inline constexpr uint8_t FullSentinel = 122;

// 128 bits, one per hole (and the two sentinels).
struct THoleMask {
    std::array<uint64_t, 2> W{};
    constexpr bool Test(unsigned h) const { return ((W[h >> 6] >> (h & 63)) & 1) != 0; }
    constexpr void Set(unsigned h) { W[h >> 6] |= uint64_t{1} << (h & 63); }
    constexpr void Reset(unsigned h) { W[h >> 6] &= ~(uint64_t{1} << (h & 63)); }
    constexpr THoleMask& operator|=(const THoleMask& o) {
        W[0] |= o.W[0];
        W[1] |= o.W[1];
        return *this;
    }
    friend constexpr THoleMask operator&(const THoleMask& a, const THoleMask& b) {
        return {{a.W[0] & b.W[0], a.W[1] & b.W[1]}};
    }
    friend bool operator==(const THoleMask&, const THoleMask&) = default;
};

// Per hole and direction 1..6 (stored at 0..5): the neighbour for a step (FullSentinel when
// off the board), the hole jumped over (EmptySentinel when off the board) and the landing hole
// (FullSentinel when off the board). Around holds a hole's neighbours.
struct TBoardTables {
    std::array<int8_t, HoleCount> X{};
    std::array<int8_t, HoleCount> Y{};
    std::array<std::array<uint8_t, 6>, HoleCount> Step{};
    std::array<std::array<uint8_t, 6>, HoleCount> Over{};
    std::array<std::array<uint8_t, 6>, HoleCount> Land{};
    std::array<THoleMask, HoleCount> Around{};
};

namespace detail {

// The star's holes and links (rules/Star.h) recast for the move generator: a missing neighbour
// becomes whichever sentinel makes the generator's test fail.
constexpr TBoardTables MakeBoardTables() {
    TBoardTables t{};
    for (std::size_t h = 0; h < HoleCount; ++h) {
        t.X[h] = Star.X[h];
        t.Y[h] = Star.Y[h];
        for (std::size_t d = 1; d <= 6; ++d) {
            const int8_t nb = Star.Neighbour[h][d];
            const int8_t land = nb == TStar::OffBoard
                                    ? TStar::OffBoard
                                    : Star.Neighbour[static_cast<std::size_t>(nb)][d];
            t.Step[h][d - 1] = nb == TStar::OffBoard ? FullSentinel : static_cast<uint8_t>(nb);
            t.Over[h][d - 1] = nb == TStar::OffBoard ? EmptySentinel : static_cast<uint8_t>(nb);
            t.Land[h][d - 1] = land == TStar::OffBoard ? FullSentinel : static_cast<uint8_t>(land);
            t.Around[h].Set(t.Step[h][d - 1]);
        }
    }
    return t;
}

} // namespace detail

inline constexpr TBoardTables BoardTables = detail::MakeBoardTables();

// A position: who stands where. Slots are seat slots 0..5, piece slots 0..9 (pieces 1..10).
class TPosition {
public:
    // Copies the occupancy of `board` and the pieces of the present seats (each with all ten
    // pieces on `board`).
    void Load(const TSeatSlots& seats, const TBoard& board);

    bool Present(int slot) const { return Present_[static_cast<std::size_t>(slot)]; }
    uint8_t PieceHole(int slot, int piece) const {
        return Pieces_[static_cast<std::size_t>(slot)][static_cast<std::size_t>(piece)];
    }
    const std::array<uint8_t, 10>& Pieces(int slot) const {
        return Pieces_[static_cast<std::size_t>(slot)];
    }
    const THoleMask& Occupied() const { return Occupied_; }

    // Moves piece `piece` of seat slot `slot` to the empty hole `to`.
    void Move(int slot, int piece, uint8_t to) {
        uint8_t& at = Pieces_[static_cast<std::size_t>(slot)][static_cast<std::size_t>(piece)];
        Occupied_.Reset(at);
        Occupied_.Set(to);
        at = to;
    }

    // Empties / fills a hole without moving any piece: for looking at a position with a piece
    // lifted off the board. Every ClearHole is undone with FillHole before anything else.
    void ClearHole(uint8_t hole) { Occupied_.Reset(hole); }
    void FillHole(uint8_t hole) { Occupied_.Set(hole); }

    // Calls visit(piece, from, to) for every move of seat slot `slot`, in generation order:
    // piece by piece, each piece's steps in direction order, then its jump landings depth-first.
    // visit returns false to end the generation early. visit may change the position as long
    // as it restores it before returning. Returns false when stopped early.
    template <class F> bool ForEachMove(int slot, F&& visit) const;

    // The same for one piece (0..9). When `looked` is given, every hole whose occupancy the
    // generation depends on is added to it: the same origin and the same occupancy of those
    // holes give the same moves.
    template <class F>
    bool ForEachPieceMove(int slot, int piece, F&& visit, THoleMask* looked = nullptr) const;

    // The number of moves of seat slot `slot`.
    uint32_t CountMoves(int slot) const;

    friend bool operator==(const TPosition&, const TPosition&) = default;

private:
    // Look: the holes looked at go to *looked (a template argument: the generation runs in the
    // innermost loops of the search).
    template <bool Look, class F>
    bool Jumps(uint8_t piece, uint8_t origin, uint8_t at, THoleMask& blocked, F& visit,
               THoleMask* looked) const;

    THoleMask Occupied_{{0, uint64_t{1} << (FullSentinel - 64)}};
    std::array<std::array<uint8_t, 10>, 6> Pieces_{};
    std::array<bool, 6> Present_{};
};

template <bool Look, class F>
bool TPosition::Jumps(uint8_t piece, uint8_t origin, uint8_t at, THoleMask& blocked, F& visit,
                      THoleMask* looked) const {
    if constexpr (Look)
        *looked |= BoardTables.Around[at];
    const auto& over = BoardTables.Over[at];
    const auto& land = BoardTables.Land[at];
    for (std::size_t d = 0; d < 6; ++d) {
        if (!Occupied_.Test(over[d]))
            continue;
        const uint8_t j = land[d];
        if constexpr (Look)
            looked->Set(j);
        // blocked holds the occupied holes and the landings already listed for this piece.
        if (blocked.Test(j))
            continue;
        blocked.Set(j);
        if (!visit(piece, origin, j) || !Jumps<Look>(piece, origin, j, blocked, visit, looked))
            return false;
    }
    return true;
}

template <class F>
bool TPosition::ForEachPieceMove(int slot, int piece, F&& visit, THoleMask* looked) const {
    const uint8_t k = static_cast<uint8_t>(piece);
    const uint8_t origin = Pieces_[static_cast<std::size_t>(slot)][k];
    const auto& step = BoardTables.Step[origin];
    for (std::size_t d = 0; d < 6; ++d)
        if (!Occupied_.Test(step[d]) && !visit(k, origin, step[d]))
            return false;
    // Steps need not be remembered: no jump chain ever reaches a neighbour of its origin.
    THoleMask blocked = Occupied_;
    if (looked != nullptr)
        return Jumps<true>(k, origin, origin, blocked, visit, looked);
    return Jumps<false>(k, origin, origin, blocked, visit, looked);
}

template <class F> bool TPosition::ForEachMove(int slot, F&& visit) const {
    for (int k = 0; k < 10; ++k)
        if (!ForEachPieceMove(slot, k, visit))
            return false;
    return true;
}

} // namespace orv
