#pragma once
// What every part of the look-ahead shares: which moves it explores, how many moves a buffer
// must hold, the buffer itself, and the way back from a compact hole to the board's hole.
//
// The rule that only moves worth more than ExploreAbove are explored is the look-ahead's own
// definition (not a pruning): every part asks Explored, so that it is written once.

#include "ai/Position.h"
#include "ai/ScoreTable.h"
#include "rules/GameCls.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

// A move is played and answered in the look-ahead when its score is above this.
inline constexpr int32_t ExploreAbove = 10;
constexpr bool Explored(int32_t score) {
    return score > ExploreAbove;
}

// A piece has at most 6 steps and 36 jump landings; a seat ten pieces.
inline constexpr std::size_t MaxPieceMoves = 48;
inline constexpr std::size_t MaxSeatMoves = 10 * MaxPieceMoves;

// One move of a seat listed before it is played: the piece, its holes, and what the part
// that lists it needs besides (its score, the hash of the position after it).
struct TListedMove {
    uint8_t Piece, From, To;
    int32_t Score;
    uint64_t Hash;
};

// The moves of one seat in one position, in generation order. Not initialised: it lives on
// the stack of every level of the search.
class TMoveBuffer {
public:
    void Add(uint8_t piece, uint8_t from, uint8_t to, int32_t score = 0, uint64_t hash = 0) {
        Moves_[Count_++] = {piece, from, to, score, hash};
    }
    std::size_t Size() const { return Count_; }
    const TListedMove& operator[](std::size_t i) const { return Moves_[i]; }

private:
    std::array<TListedMove, MaxSeatMoves> Moves_;
    std::size_t Count_ = 0;
};

inline TNode* NodeOf(const TBoard& board, uint8_t hole) {
    return board.Holes.Items(hole);
}

// The opposite of each direction index (0..5 for the directions 1..6), read off a hole with all
// six neighbours.
inline constexpr std::array<uint8_t, 6> OppositeIndex = [] {
    std::array<uint8_t, 6> opposite{};
    const auto& t = BoardTables;
    std::size_t c = 0;
    while (
        std::any_of(t.Step[c].begin(), t.Step[c].end(), [](uint8_t h) { return h >= HoleCount; }))
        ++c;
    for (std::size_t d = 0; d < 6; ++d)
        for (std::size_t e = 0; e < 6; ++e)
            if (t.Step[t.Step[c][d]][e] == c)
                opposite[d] = static_cast<uint8_t>(e);
    return opposite;
}();

// Refills the seat's own move list with its scored moves in `pos`.
inline void FillMoves(TPlayer& seat, const TPosition& pos, const TBoard& board) {
    const TScoreTable& table = ScoreTableOf(seat);
    seat.Moves.Clear();
    pos.ForEachMove(seat.Number - 1, [&](uint8_t, uint8_t from, uint8_t to) {
        seat.Moves.Add(TMove(NodeOf(board, from), NodeOf(board, to), table.Score(from, to)));
        return true;
    });
}

} // namespace orv
