/*
 * Lists a seat's moves, scores them and picks one, either by score alone or after looking ahead
 * over whole rounds of turns. The look-ahead falls back on the plain choice once its depth is used
 * up. Generation reads occupancy from the live board, so a trial move must be taken back before
 * the next one is tried. Scoring uses seat numbers from 1, while the recursive functions use
 * zero-based slots.
 */
#include "tests/support/LiteralAI.h"

#include "ai/Random.h"
#include "ai/Rounding.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace orv::literal {

int TLiteralMoves::IndexOfMove(const TNode* from, const TNode* to) const {
    int found = -1;
    for (int i = 0; i < Count(); ++i)
        if (Items[static_cast<std::size_t>(i)]->From == from &&
            Items[static_cast<std::size_t>(i)]->To == to)
            found = i;
    return found;
}

// Steps are added only in the outer call, where current is still origin, so a chain of jumps never
// ends in a step. A landing hole already listed for this origin is not entered again, which stops
// the recursion on a ring of jumps.
void TLiteralMoves::AddMovesFrom(TNode* origin, TNode* current) {
    if (current == origin)
        for (int d = 1; d <= 6; ++d) {
            TNode* n = origin->Neighbour(d);
            if (n != nullptr && n->Occupant() == nullptr)
                Items.push_back(std::make_unique<TMove>(origin, n));
        }
    for (int d = 1; d <= 6; ++d) {
        TNode* n = current->Neighbour(d);
        if (n == nullptr || n->Occupant() == nullptr)
            continue;
        TNode* j = n->Neighbour(d);
        if (j == nullptr || j->Occupant() != nullptr)
            continue;
        if (IndexOfMove(origin, j) != -1 || j == origin)
            continue;
        Items.push_back(std::make_unique<TMove>(origin, j));
        AddMovesFrom(origin, j);
    }
}

void GenerateAllMovesInto(const TPlayer& seat, TLiteralMoves& list) {
    list.Clear();
    for (int i = 1; i <= 10; ++i) {
        TNode* origin = seat.PieceAt(i)->Node;
        list.AddMovesFrom(origin, origin);
    }
}

namespace {

// Turns a hole into the seat's own view: r grows towards its target, c is the sideways offset.
// Opposite seats share c and have r negated: (-1, -5) gives r = -5 for seat 1 and r = 5 for seat
// 4.
void Frame(int32_t seat, int32_t x, int32_t y, int32_t& r, int32_t& c) {
    switch (seat) {
    case 1:
        r = y, c = x;
        break;
    case 2:
        r = (y - x) / 2, c = -(x + 3 * y) / 2;
        break;
    case 3:
        r = -(x + y) / 2, c = (3 * y - x) / 2;
        break;
    case 4:
        r = -y, c = x;
        break;
    case 5:
        r = (x - y) / 2, c = -(x + 3 * y) / 2;
        break;
    default:
        r = (x + y) / 2, c = (3 * y - x) / 2;
        break;
    }
}

// Round(x): x held with a 64-bit significand, to the nearest integer, a half to the even one.
// Where long double is that 80-bit format the product is formed and rounded by the processor
// itself, so the reference does not lean on the engine's integer emulation; elsewhere that
// emulation (held against the processor where it can be) stands in.
constexpr bool Extended = std::numeric_limits<long double>::digits == 64;

int32_t RoundTimes(int32_t n, long double factor, TFactor emulated) {
    if constexpr (Extended) {
        const volatile long double product = static_cast<long double>(n) * factor;
        return static_cast<int32_t>(std::llrintl(product));
    } else {
        return RoundProduct(n, emulated);
    }
}

} // namespace

void EvaluateMove(TMove& move, const TPlayer& seat, bool forHint) {
    int32_t rf = 0, cf = 0, rt = 0, ct = 0;
    Frame(seat.Number, move.From->X, move.From->Y, rf, cf);
    Frame(seat.Number, move.To->X, move.To->Y, rt, ct);
    cf = std::abs(cf);
    ct = std::abs(ct);
    int32_t v = 10 * (rt - rf);
    if (rt > 4) {
        v += RoundTimes(ct, 0.5L, TFactor::Half);
    } else {
        const long double half = ct * 0.5L; // exact, and so is its square
        // An odd ct leaves a quarter, never a half, so no tie arises: ct = 3 gives 2.25 and takes
        // off 2.
        v -= static_cast<int32_t>(std::llrintl(half * half));
        v += RoundTimes(cf - ct, 0.4L, TFactor::TwoFifths);
        v += RoundTimes(cf, 0.3L, TFactor::ThreeTenths);
    }
    // Pieces further back gain more here. Seat 1's step (-1, -5) to (0, -4) scores 10 as a hint;
    // otherwise rf = -5 adds 20, giving 30.
    if (!forHint)
        v -= 4 * rf;
    move.Value = v;
}

void Evaluate(TMove& move, const TPlayer& seat) {
    literal::EvaluateMove(move, seat, seat.Evaluator == TEvaluator::Hint);
}

std::unique_ptr<TMove> ChooseMove(TPlayer& seat) {
    TLiteralMoves list;
    GenerateAllMovesInto(seat, list);
    seat.Moves.Clear();
    for (auto& m : list.Items) {
        literal::Evaluate(*m, seat);
        seat.Moves.Add(*m);
    }
    if (list.Count() == 0)
        return nullptr;
    int best = 0;
    // Starting at 0 compares the first move with itself and so spends one draw. Starting at 1
    // would shift the random sequence. Values 5, 5, 7 take two draws and give 7.
    for (int i = 0; i < list.Count(); ++i) {
        if (list.At(i).Value == list.At(best).Value) {
            if (Random(2) == 0)
                best = i;
        } else if (list.At(i).Value > list.At(best).Value) {
            best = i;
        }
    }
    return std::make_unique<TMove>(list.At(best));
}

std::unique_ptr<TMove> SearchMove(const TSeatSlots& seats, int32_t index, int32_t root,
                                  int32_t depth, TBoard& board) {
    // Depth falls only at the root's turn, so it counts rounds: with depth 1 the root moves, the
    // others reply, and the root's next turn is a plain choice.
    if (index == root)
        depth = depth - 1;
    if (depth < 0)
        return literal::ChooseMove(*seats[static_cast<std::size_t>(index)]);
    if (seats[static_cast<std::size_t>(index)] == nullptr)
        return literal::SearchMove(seats, (index + 1) % 6, root, depth, board);
    TPlayer& p = *seats[static_cast<std::size_t>(index)];
    TLiteralMoves list;
    GenerateAllMovesInto(p, list);
    int32_t sum = 0, count = 0;
    for (auto& m : list.Items) {
        literal::Evaluate(*m, p);
        // A move worth 10 or less is not looked into. At the root it keeps its own score and can
        // still win; elsewhere it stays out of the average.
        if (m->Value <= 10)
            continue;
        board.RelocatePiece(m->From, m->To);
        const std::unique_ptr<TMove> r =
            literal::SearchMove(seats, (index + 1) % 6, root, depth, board);
        const int32_t e = r != nullptr ? r->Value : 0;
        if (index == root)
            m->Value = m->Value + RoundTimes(e, 0.3L, TFactor::ThreeTenths);
        sum = sum + e;
        count = count + 1;
        board.RelocatePiece(m->To, m->From);
    }
    if (index == root) {
        if (list.Count() == 0)
            return nullptr;
        int best = 0;
        // Equal values keep the earlier move, without a random draw.
        for (int i = 1; i < list.Count(); ++i)
            if (list.At(i).Value > list.At(best).Value)
                best = i;
        return std::make_unique<TMove>(list.At(best));
    }
    // A replying seat passes up only the average, cut towards zero: 7 and 8 give 7.
    return std::make_unique<TMove>(nullptr, nullptr, count == 0 ? 0 : sum / count);
}

namespace {

uint64_t PerftFrom(const TSeatSlots& seats, TBoard& board, int32_t slot, int32_t depth) {
    if (depth == 0)
        return 1;
    // The search for the next seat ends at the latest on slot itself, which is occupied. A seat
    // without moves counts 0 rather than passing its turn.
    int32_t next = (slot + 1) % 6;
    while (seats[static_cast<std::size_t>(next)] == nullptr)
        next = (next + 1) % 6;
    TLiteralMoves list;
    GenerateAllMovesInto(*seats[static_cast<std::size_t>(slot)], list);
    uint64_t total = 0;
    for (auto& m : list.Items) {
        board.RelocatePiece(m->From, m->To);
        total += PerftFrom(seats, board, next, depth - 1);
        board.RelocatePiece(m->To, m->From);
    }
    return total;
}

} // namespace

uint64_t Perft(const TSeatSlots& seats, int32_t seatToMove, int32_t depth) {
    TPlayer& first = *seats[static_cast<std::size_t>(seatToMove - 1)];
    return PerftFrom(seats, *first.Board, seatToMove - 1, depth);
}

} // namespace orv::literal
