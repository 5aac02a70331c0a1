/*
 * Pins down two calculations with integer results: RoundProduct, which multiplies by a fixed
 * factor and rounds, and the move scores written to a move's Value. Each is first held to a table
 * of examples. The rounding is then compared with 80-bit arithmetic, and the scores of the other
 * five seats with those of seat 1 on a turned board. No pieces are placed, so scores are taken on
 * bare pairs of holes.
 */
#include "ai/Evaluation.h"
#include "ai/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orv;

TEST(RoundProduct, Tables) {
    struct TRow {
        TFactor Factor;
        int32_t N, Expected;
    };
    // With an exact 0.3 every tie would go to the even side. Here 15 gives 4.5 and then 4, but 95
    // gives 28.5 and then 29, because the excess in 0.3 survives the rounding of that product; 175
    // and 195 go up to 53 and 59 likewise.
    const std::vector<TRow> rows = {
        // Halves go to the even integer.
        {TFactor::Half, 0, 0},
        {TFactor::Half, 1, 0},
        {TFactor::Half, 2, 1},
        {TFactor::Half, 3, 2},
        {TFactor::Half, 5, 2},
        {TFactor::Half, -1, 0},
        {TFactor::Half, -3, -2},
        // 2n/5 is never a half.
        {TFactor::TwoFifths, 1, 0},
        {TFactor::TwoFifths, 2, 1},
        {TFactor::TwoFifths, 4, 2},
        {TFactor::TwoFifths, -1, 0},
        {TFactor::TwoFifths, -2, -1},
        {TFactor::TwoFifths, -4, -2},
        // 0.3 lies just above 3/10; the product's 64-bit rounding decides the halves.
        {TFactor::ThreeTenths, 5, 2},
        {TFactor::ThreeTenths, 15, 4},
        {TFactor::ThreeTenths, 25, 8},
        {TFactor::ThreeTenths, 35, 10},
        {TFactor::ThreeTenths, 45, 14},
        {TFactor::ThreeTenths, 55, 16},
        {TFactor::ThreeTenths, 65, 20},
        {TFactor::ThreeTenths, 75, 22},
        {TFactor::ThreeTenths, 85, 26},
        {TFactor::ThreeTenths, 95, 29},
        {TFactor::ThreeTenths, 105, 32},
        {TFactor::ThreeTenths, 175, 53},
        {TFactor::ThreeTenths, 195, 59},
        {TFactor::ThreeTenths, -5, -2},
        {TFactor::ThreeTenths, -15, -4},
        {TFactor::ThreeTenths, -95, -29},
        {TFactor::ThreeTenths, std::numeric_limits<int32_t>::max(), 644245094},
        {TFactor::ThreeTenths, std::numeric_limits<int32_t>::min(), -644245094},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(RoundProduct(r.N, r.Factor), r.Expected)
            << "n = " << r.N << ", factor " << static_cast<int>(r.Factor);
    const std::vector<int32_t> cf03 = {0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4};
    for (int32_t n = 0; n <= 12; ++n)
        EXPECT_EQ(RoundProduct(n, TFactor::ThreeTenths), cf03[static_cast<std::size_t>(n)]) << n;
}

// Where the compiler's long double is the 80-bit format, it must agree everywhere.
TEST(RoundProduct, AgreesWithExtendedPrecisionWhereAvailable) {
    // The 80-bit format has 64 significand bits; another width would round the products
    // differently and could settle near-ties the other way.
    if (std::numeric_limits<long double>::digits != 64)
        GTEST_SKIP() << "long double is not the 80-bit format here";
    const long double factors[] = {0.5L, 0.4L, 0.3L};
    const TFactor kinds[] = {TFactor::Half, TFactor::TwoFifths, TFactor::ThreeTenths};
    // ASSERT_EQ returns only from the lambda, so a mismatch ends the check of this n and the loops
    // go on.
    auto check = [&](int32_t n) {
        for (int f = 0; f < 3; ++f) {
            // Two roundings follow each other: the product is rounded to 64 bits when stored, then
            // nearbyintl takes it to an integer, halves to even in the default rounding mode.
            volatile long double p = static_cast<long double>(n) * factors[f];
            ASSERT_EQ(RoundProduct(n, kinds[f]), static_cast<int32_t>(std::nearbyintl(p)))
                << "n = " << n << ", factor " << f;
        }
    };
    for (int32_t n = -200000; n <= 200000; ++n)
        check(n);
    // n runs 1, 4, 13, 40 and so on up to 581130733. The next value, 1743392200, ends the loop and
    // still fits in int32_t; with a higher limit n * 3 + 1 could overflow.
    for (int32_t n = 1; n < (1 << 30); n = n * 3 + 1) {
        check(n);
        check(-n);
    }
}

TEST(EvaluateMove, Examples) {
    struct TRow {
        int Seat;
        int FromX, FromY, ToX, ToY;
        int32_t Hint, Computer;
    };
    const std::vector<TRow> rows = {
        {1, -1, -5, 0, -4, 10, 30},  {1, 3, -5, 1, -3, 22, 42},     {1, 4, 0, 0, 4, 43, 43},
        {1, 0, 0, 2, 0, -2, -2},     {1, 0, -2, 1, -3, -10, -2},    {1, 0, 4, 1, 5, 10, -6},
        {1, -2, 4, -3, 5, 12, -4},   {2, 10, -4, 9, -3, 10, 38},    {2, 6, 2, 4, 4, 5, 13},
        {4, 0, 4, 1, 3, 10, 26},     {6, -9, -1, -7, 1, 14, 34},    {3, 12, 4, 11, 3, 10, 42},
        {5, -12, 4, -11, 3, 10, 42}, {6, -12, -4, -11, -3, 10, 42},
    };
    TBoard board;
    for (const TRow& r : rows) {
        TPlayer seat(board, r.Seat);
        TMove m(board.NodeAt(r.FromX, r.FromY), board.NodeAt(r.ToX, r.ToY), 12345);
        ASSERT_NE(m.From, nullptr);
        ASSERT_NE(m.To, nullptr);
        EvaluateMove(m, seat, true);
        EXPECT_EQ(m.Value, r.Hint) << "seat " << r.Seat << " from " << r.FromX << "," << r.FromY;
        EvaluateMove(m, seat, false);
        EXPECT_EQ(m.Value, r.Computer)
            << "seat " << r.Seat << " from " << r.FromX << "," << r.FromY;
        // Evaluate chooses by control type: the hint score for a person, the computer score for
        // TControl::High. Before each named evaluator runs, Value holds the other score, so a call
        // that wrote nothing fails wherever the two differ, as 10 and 30 do in the first row.
        seat.SetControlType(TControl::Person);
        HintEvaluator(m, seat);
        EXPECT_EQ(m.Value, r.Hint);
        Evaluate(m, seat);
        EXPECT_EQ(m.Value, r.Hint);
        seat.SetControlType(TControl::High);
        ComputerEvaluator(m, seat);
        EXPECT_EQ(m.Value, r.Computer);
        Evaluate(m, seat);
        EXPECT_EQ(m.Value, r.Computer);
    }
}

// Every seat sees the board as seat 1 does, turned: a turn by one sixth clockwise takes seat
// n's home and target onto seat n + 1's, and must leave every score of every move unchanged.
// Guards the seat frames of all six seats, not only those of the examples.
TEST(EvaluateMove, EverySeatScoresLikeSeatOneTurned) {
    TBoard board;
    // Holes have an even x + y, so both halvings are exact: (0, -8) goes to (12, -4), then to (12,
    // 4). Each result needs the old x and y, so neither is overwritten until both are computed.
    auto turn = [](int32_t& x, int32_t& y) {
        const int32_t tx = (x - 3 * y) / 2, ty = (x + y) / 2;
        x = tx;
        y = ty;
    };
    TPlayer one(board, 1);
    for (int number = 2; number <= 6; ++number) {
        TPlayer seat(board, number);
        // Takes every ordered pair of holes, a hole with itself included, whether or not a piece
        // could move that way.
        for (int f = 0; f < board.Holes.Count(); ++f)
            for (int t = 0; t < board.Holes.Count(); ++t) {
                TNode* from = board.Holes.Items(f);
                TNode* to = board.Holes.Items(t);
                int32_t fx = from->X, fy = from->Y, tx = to->X, ty = to->Y;
                // Seat n lies n - 1 turns from seat 1; for seat 4, three turns take (0, -8) to (0,
                // 8).
                for (int k = 1; k < number; ++k) {
                    turn(fx, fy);
                    turn(tx, ty);
                }
                TMove turned(board.NodeAt(fx, fy), board.NodeAt(tx, ty));
                ASSERT_NE(turned.From, nullptr);
                ASSERT_NE(turned.To, nullptr);
                TMove plain(from, to);
                for (bool forHint : {true, false}) {
                    EvaluateMove(plain, one, forHint);
                    EvaluateMove(turned, seat, forHint);
                    ASSERT_EQ(turned.Value, plain.Value)
                        << "seat " << number << ", " << from->X << "," << from->Y << " -> " << to->X
                        << "," << to->Y << (forHint ? " hint" : " computer");
                }
            }
    }
}
