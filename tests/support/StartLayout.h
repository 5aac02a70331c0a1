#pragma once
// Saved games built from the board's own start layout (TPlayer::PlaceStartPieces), so that no
// test or benchmark types the start holes again; tests/rules/RulesTests.cpp pins the layout
// itself. For the game, ui and tool tests and the benchmarks.

#include "game/SaveFormat.h"
#include "rules/GameCls.h"
#include "rules/SeatOrder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

namespace orv::test {

using TSavedPieces = std::array<TSavedSquare, 10>;

// The ten holes seat `seat` (1..6) starts on, in the slot order in which PlaceStartPieces fills
// them.
inline TSavedPieces StartHoles(int32_t seat) {
    static const std::array<TSavedPieces, 7> layouts = [] {
        std::array<TSavedPieces, 7> out{};
        TBoard board;
        for (int32_t n = 1; n <= 6; ++n) {
            TPlayer player(board, n);
            player.PlaceStartPieces();
            for (int slot = 1; slot <= 10; ++slot) {
                const TNode* hole = player.PieceAt(slot)->Node;
                out[static_cast<std::size_t>(n)][static_cast<std::size_t>(slot - 1)] = {hole->X,
                                                                                        hole->Y};
            }
        }
        return out;
    }();
    return layouts.at(static_cast<std::size_t>(seat));
}

// The holes of seat `seat`'s target point: the start holes of the seat opposite, in its order.
inline TSavedPieces TargetHoles(int32_t seat) {
    return StartHoles(TargetSeat(seat));
}

// `pieces` with the one on `from` standing on `to` instead, in the same slot.
inline TSavedPieces WithPieceMoved(TSavedPieces pieces, TSavedSquare from, TSavedSquare to) {
    const auto it = std::find(pieces.begin(), pieces.end(), from);
    if (it == pieces.end())
        throw std::invalid_argument("no piece on the hole to move from");
    *it = to;
    return pieces;
}

// A seat on its start holes; its skin is its number.
inline TSavedSeat StartSeat(int32_t seat, TControl control = TControl::Person) {
    return {seat, control, seat, StartHoles(seat)};
}

// A game before its first move: `seats` in increasing number, people's seats on their start
// holes, the lowest to move.
inline TSavedGame StartPosition(std::initializer_list<int32_t> seats) {
    TSavedGame game;
    for (const int32_t seat : seats)
        game.Seats.push_back(StartSeat(seat));
    game.CurrentSeat = game.Seats.empty() ? 0 : game.Seats.front().Number;
    return game;
}

// Plays `moves` in turn: each moves the piece on its From to its To, is appended to History and
// passes the turn to the next present seat. Checks no rule beyond a piece standing on From.
inline void Play(TSavedGame& game, std::initializer_list<TSavedMove> moves) {
    TPresentSeats present;
    for (const TSavedSeat& s : game.Seats)
        present.Add(s.Number);
    for (const TSavedMove& m : moves) {
        for (TSavedSeat& s : game.Seats)
            if (s.Number == game.CurrentSeat)
                s.Pieces = WithPieceMoved(s.Pieces, m.From, m.To);
        game.History.push_back(m);
        game.CurrentSeat = NextSeat(present, game.CurrentSeat);
    }
}

// Seat 1 (a person, to move) has nine pieces in its target, the bottom point, and the tenth on
// (4, 4), one step from the free hole (3, 5): clicking (4, 4) then (3, 5) wins. Seat 4, played
// by `seat4`, has nine pieces in its target, the top point, and the tenth on (3, -3).
inline TSavedGame NearlyWonGame(TControl seat4 = TControl::Person) {
    TSavedGame game;
    game.CurrentSeat = 1;
    game.Seats = {{1, TControl::Person, 1, WithPieceMoved(TargetHoles(1), {3, 5}, {4, 4})},
                  {4, seat4, 4, WithPieceMoved(TargetHoles(4), {3, -5}, {3, -3})}};
    return game;
}

} // namespace orv::test
