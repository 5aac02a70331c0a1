#include "ai/GameAI.h"

#include "ai/Random.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace orv {

int32_t RoundProduct(int64_t n, TFactor f) {
    // Placeholder: relies on long double being 80-bit.
    long double c = f == TFactor::Half ? 0.5L : f == TFactor::TwoFifths ? 0.4L : 0.3L;
    long double p = static_cast<long double>(n) * c;
    return static_cast<int32_t>(std::nearbyintl(p));
}

namespace {

struct TFrame {
    int32_t R, C;
};

TFrame FrameOf(int32_t seat, int32_t x, int32_t y) {
    switch (seat) {
    case 1: return {y, x};
    case 2: return {(y - x) / 2, -(x + 3 * y) / 2};
    case 3: return {-(x + y) / 2, (3 * y - x) / 2};
    case 4: return {-y, x};
    case 5: return {(x - y) / 2, -(x + 3 * y) / 2};
    case 6: return {(x + y) / 2, (3 * y - x) / 2};
    default: return {0, 0};
    }
}

} // namespace

void EvaluateMove(TMove& move, const TPlayer& seat, bool forHint) {
    const TFrame f = FrameOf(seat.Number, move.From->X, move.From->Y);
    const TFrame t = FrameOf(seat.Number, move.To->X, move.To->Y);
    const int32_t cf = std::abs(f.C), ct = std::abs(t.C);
    int32_t v = 10 * (t.R - f.R);
    if (t.R > 4) {
        v += RoundProduct(ct, TFactor::Half);
    } else {
        v -= (ct * ct) / 4;
        v += RoundProduct(cf - ct, TFactor::TwoFifths);
        v += RoundProduct(cf, TFactor::ThreeTenths);
    }
    if (!forHint)
        v -= 4 * f.R;
    move.Value = v;
}

void HintEvaluator(TMove& move, const TPlayer& seat) { EvaluateMove(move, seat, true); }
void ComputerEvaluator(TMove& move, const TPlayer& seat) { EvaluateMove(move, seat, false); }

void Evaluate(TMove& move, const TPlayer& seat) {
    assert(seat.Evaluator != TEvaluator::None);
    EvaluateMove(move, seat, seat.Evaluator == TEvaluator::Hint);
}

std::optional<TMove> ChooseMove(TPlayer& seat) {
    seat.GenerateAllMoves();
    for (TMove& m : seat.Moves)
        Evaluate(m, seat);
    if (seat.Moves.Count() == 0)
        return std::nullopt;
    int best = 0;
    for (int i = 0; i < seat.Moves.Count(); ++i) {
        const int32_t v = seat.Moves.Items(i).Value;
        const int32_t b = seat.Moves.Items(best).Value;
        if (v == b) {
            if (Random(2) == 0)
                best = i;
        } else if (v > b) {
            best = i;
        }
    }
    return seat.Moves.Items(best);
}

std::optional<TMove> SearchMove(const TSeatSlots& seats, int32_t index, int32_t root,
                                int32_t depth, TBoard& board, const std::atomic<bool>* stop) {
    if (index == root)
        --depth;
    if (depth < 0)
        return ChooseMove(*seats[static_cast<std::size_t>(index)]);
    TPlayer* p = seats[static_cast<std::size_t>(index)];
    if (p == nullptr)
        return SearchMove(seats, (index + 1) % 6, root, depth, board, stop);
    TMoves list;
    p->GenerateAllMovesInto(list);
    int64_t sum = 0;
    int32_t count = 0;
    for (TMove& m : list) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return std::nullopt;
        Evaluate(m, *p);
        if (m.Value <= 10)
            continue;
        board.RelocatePiece(m.From, m.To);
        const std::optional<TMove> r = SearchMove(seats, (index + 1) % 6, root, depth, board, stop);
        board.RelocatePiece(m.To, m.From);
        if (!r)
            return std::nullopt;
        const int32_t e = r->Value;
        if (index == root)
            m.Value += RoundProduct(e, TFactor::ThreeTenths);
        sum += e;
        ++count;
    }
    if (index == root) {
        if (list.Count() == 0)
            return std::nullopt;
        int best = 0;
        for (int i = 1; i < list.Count(); ++i)
            if (list.Items(i).Value > list.Items(best).Value)
                best = i;
        return list.Items(best);
    }
    TMove result;
    result.Value = count == 0 ? 0 : static_cast<int32_t>(sum / count);
    return result;
}

} // namespace orv
