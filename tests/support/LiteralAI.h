#pragma once
// A plain reference implementation of move generation, scoring, move choice and look-ahead
// that follows the written rules step by step: one heap-allocated TMove per generated move, a
// linear IndexOfMove scan for every jump candidate, and trial moves made and taken back on the
// live board. The differential tests hold the engine's fast path against it, and the
// benchmarks time both.
//
// Where the rules leave a seat without any legal move open, it takes the engine's decisions:
// ChooseMove and the root of the look-ahead report no move (nullptr); inside a look-ahead such
// an answer counts as 0.

#include "ai/GameAI.h"
#include "rules/GameCls.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orv::literal {

class TLiteralMoves {
public:
    TLiteralMoves() { Items.reserve(100); }
    int Count() const { return static_cast<int>(Items.size()); }
    TMove& At(int i) { return *Items.at(static_cast<std::size_t>(i)); }
    void Clear() { Items.clear(); }
    // Index of the last entry from -> to, or -1, scanning the whole list.
    int IndexOfMove(const TNode* from, const TNode* to) const;
    void AddMovesFrom(TNode* origin, TNode* current);

    std::vector<std::unique_ptr<TMove>> Items;
};

void GenerateAllMovesInto(const TPlayer& seat, TLiteralMoves& list);
void EvaluateMove(TMove& move, const TPlayer& seat, bool forHint);
void Evaluate(TMove& move, const TPlayer& seat);

// Fills the seat's own move list (its scored moves) as the engine's ChooseMove does.
std::unique_ptr<TMove> ChooseMove(TPlayer& seat);
std::unique_ptr<TMove> SearchMove(const TSeatSlots& seats, int32_t index, int32_t root,
                                  int32_t depth, TBoard& board);
uint64_t Perft(const TSeatSlots& seats, int32_t seatToMove, int32_t depth);

} // namespace orv::literal
