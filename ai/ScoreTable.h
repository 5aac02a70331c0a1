#pragma once
// A seat's scores as tables, so that the look-ahead scores a move with two loads:
// Score = FromBase[from] + CrossTo[|C| of from][to], the two parts of ai/Evaluation.h for
// every hole. Built once, for every seat and both variants.
//
// Threads: the tables are built on first use (thread-safe) and only read afterwards.

#include "rules/GameCls.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace orv {

struct TScoreTable {
    std::array<int16_t, HoleCount> FromBase{};                // FromPart of the origin
    std::array<uint8_t, HoleCount> Cf{};                      // |C| of the origin
    std::array<std::array<int16_t, HoleCount>, 13> CrossTo{}; // ToPart by |C| of the origin
    std::array<int16_t, HoleCount> Ceiling{}; // no move from the hole scores more, wherever it goes

    int32_t Score(uint8_t from, uint8_t to) const { return FromBase[from] + CrossTo[Cf[from]][to]; }
};

// The tables of every seat 1..6 and both variants: [seat][0 hint, 1 computer].
struct TScoreTables {
    TScoreTables();
    std::array<std::array<TScoreTable, 2>, 7> Of{};
};

// The table of the seat's number and evaluator (which must be set). Inline, as the search
// asks for it in every position it starts from.
inline const TScoreTable& ScoreTableOf(const TPlayer& seat) {
    assert(seat.Evaluator != TEvaluator::None);
    assert(seat.Number >= 1 && seat.Number <= 6);
    static const TScoreTables tables;
    return tables
        .Of[static_cast<std::size_t>(seat.Number)][seat.Evaluator == TEvaluator::Computer ? 1 : 0];
}

// The same score as Evaluate, from the tables the look-ahead uses; holes by TNode::Index.
int32_t ScoreMove(const TPlayer& seat, int32_t fromHole, int32_t toHole);

} // namespace orv
