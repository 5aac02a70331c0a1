/*
 * Scores a move by viewing both holes in the moving seat's own frame, then adding an origin part
 * and a destination part. One formula thus serves all six seats, and the variants differ only in
 * the origin part.
 */
#include "ai/Evaluation.h"

#include "ai/Rounding.h"

#include <cassert>
#include <cstdlib>

namespace orv {

TSeatFrame SeatFrame(int32_t seat, int32_t x, int32_t y) {
    switch (seat) {
    // The halves below are exact only while x and y share parity.
    case 1:
        return {y, x};
    case 2:
        return {(y - x) / 2, -(x + 3 * y) / 2};
    case 3:
        return {-(x + y) / 2, (3 * y - x) / 2};
    case 4:
        return {-y, x};
    case 5:
        return {(x - y) / 2, -(x + 3 * y) / 2};
    case 6:
        return {(x + y) / 2, (3 * y - x) / 2};
    default:
        return {0, 0};
    }
}

int32_t FromPart(const TSeatFrame& from, bool forHint) {
    // At R = -8 a hint gets 80, the computer 112.
    return -10 * from.R - (forHint ? 0 : 4 * from.R);
}

int32_t ToPart(int32_t absFromC, const TSeatFrame& to) {
    const int32_t ct = std::abs(to.C);
    int32_t v = 10 * to.R;
    if (to.R > 4) {
        // Inside the target point: away from the centre line earns.
        v += RoundProduct(ct, TFactor::Half);
    } else {
        // Squares leave 0 or 1 modulo 4, so truncation equals rounding: 3 gives 9 / 4 = 2.
        v -= (ct * ct) / 4; // Round((|Ct| x 0.5)^2), never a half
        // Nearing the centre line earns, drifting away costs.
        v += RoundProduct(absFromC - ct, TFactor::TwoFifths);
        v += RoundProduct(absFromC, TFactor::ThreeTenths);
    }
    return v;
}

void EvaluateMove(TMove& move, const TPlayer& seat, bool forHint) {
    const TSeatFrame f = SeatFrame(seat.Number, move.From->X, move.From->Y);
    const TSeatFrame t = SeatFrame(seat.Number, move.To->X, move.To->Y);
    move.Value = FromPart(f, forHint) + ToPart(std::abs(f.C), t);
}

void HintEvaluator(TMove& move, const TPlayer& seat) {
    EvaluateMove(move, seat, true);
}
void ComputerEvaluator(TMove& move, const TPlayer& seat) {
    EvaluateMove(move, seat, false);
}

void Evaluate(TMove& move, const TPlayer& seat) {
    // Anything but Hint scores as the computer's, so None must not arrive here.
    assert(seat.Evaluator != TEvaluator::None);
    EvaluateMove(move, seat, seat.Evaluator == TEvaluator::Hint);
}

} // namespace orv
