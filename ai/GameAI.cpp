#include "ai/GameAI.h"

#include "ai/Random.h"

#include <cassert>
#include <climits>
#include <cstdlib>

namespace orv {

namespace {

// The 80-bit extended values of 0.4 and 0.3 (64-bit significands, nearest to the decimal):
// both lie in [0.25, 0.5), so each is M x 2^-65 with 2^63 <= M < 2^64.
constexpr uint64_t TwoFifthsSignificand = 14757395258967641293ULL;
constexpr uint64_t ThreeTenthsSignificand = 11068046444225730970ULL;

struct TWide {
    uint64_t Hi, Lo;
};

TWide Multiply(uint64_t a, uint64_t b) {
    const uint64_t aLo = a & 0xffffffffULL, aHi = a >> 32;
    const uint64_t bLo = b & 0xffffffffULL, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t mid = (ll >> 32) + (lh & 0xffffffffULL) + (hl & 0xffffffffULL);
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xffffffffULL)};
}

int BitLength(uint64_t v) {
    int n = 0;
    for (; v != 0; v >>= 1)
        ++n;
    return n;
}

// q x 2^-t rounded to the nearest integer, a half to the even one (q < 2^64, t >= 0).
uint64_t RoundScaled(uint64_t q, int t) {
    if (t == 0)
        return q;
    if (t >= 65)
        return 0; // below one half
    const uint64_t whole = t == 64 ? 0 : q >> t;
    const uint64_t rest = t == 64 ? q : q & ((uint64_t{1} << t) - 1);
    const uint64_t half = uint64_t{1} << (t - 1);
    return rest > half || (rest == half && (whole & 1) != 0) ? whole + 1 : whole;
}

// |n| x M x 2^-65, first rounded to a 64-bit significand, then to an integer.
uint64_t RoundTimesSignificand(uint64_t magnitude, uint64_t m) {
    const TWide p = Multiply(magnitude, m);
    const int length = p.Hi != 0 ? 64 + BitLength(p.Hi) : BitLength(p.Lo);
    if (length <= 64)
        return RoundScaled(p.Lo, 65);
    // Step 1: keep the top 64 bits, rounding the s bits below them half to even.
    const int s = length - 64; // 1..64
    uint64_t q = s == 64 ? p.Hi : (p.Hi << (64 - s)) | (p.Lo >> s);
    const uint64_t rest = s == 64 ? p.Lo : p.Lo & ((uint64_t{1} << s) - 1);
    const uint64_t half = uint64_t{1} << (s - 1);
    int exponent = s; // the product is now q x 2^(exponent - 65)
    if (rest > half || (rest == half && (q & 1) != 0)) {
        if (q == ~uint64_t{0}) {
            q = uint64_t{1} << 63;
            ++exponent;
        } else {
            ++q;
        }
    }
    // Step 2: to the nearest integer.
    return RoundScaled(q, 65 - exponent);
}

} // namespace

int32_t RoundProduct(int32_t n, TFactor f) {
    const uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(n))
                                     : static_cast<uint64_t>(n);
    uint64_t r = 0;
    switch (f) {
    case TFactor::Half: // exact: only a half needs rounding
        r = RoundScaled(magnitude, 1);
        break;
    case TFactor::TwoFifths:
        r = RoundTimesSignificand(magnitude, TwoFifthsSignificand);
        break;
    case TFactor::ThreeTenths:
        r = RoundTimesSignificand(magnitude, ThreeTenthsSignificand);
        break;
    }
    const auto v = static_cast<int64_t>(r);
    return static_cast<int32_t>(n < 0 ? -v : v);
}

namespace {

struct TFrame {
    int32_t R, C;
};

TFrame FrameOf(int32_t seat, int32_t x, int32_t y) {
    switch (seat) {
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

void HintEvaluator(TMove& move, const TPlayer& seat) {
    EvaluateMove(move, seat, true);
}
void ComputerEvaluator(TMove& move, const TPlayer& seat) {
    EvaluateMove(move, seat, false);
}

void Evaluate(TMove& move, const TPlayer& seat) {
    assert(seat.Evaluator != TEvaluator::None);
    EvaluateMove(move, seat, seat.Evaluator == TEvaluator::Hint);
}

namespace {

// A seat's scores as tables, so that the search scores a move with two loads:
// Value = FromBase[from] + CrossTo[|C| of from][to]. Built from the same arithmetic as
// EvaluateMove, for every seat and both variants.
struct TScoreTable {
    std::array<int16_t, HoleCount> FromBase{};                // -10 Rf, and -4 Rf
    std::array<uint8_t, HoleCount> Cf{};                      // |C| of the from hole
    std::array<std::array<int16_t, HoleCount>, 13> CrossTo{}; // 10 Rt and the |C| terms

    int32_t Score(uint8_t from, uint8_t to) const { return FromBase[from] + CrossTo[Cf[from]][to]; }
};

struct TScoreTables {
    // [seat 1..6][0 hint, 1 computer]
    std::array<std::array<TScoreTable, 2>, 7> Of{};

    TScoreTables() {
        for (int32_t seat = 1; seat <= 6; ++seat)
            for (int v = 0; v < 2; ++v) {
                TScoreTable& t = Of[static_cast<std::size_t>(seat)][static_cast<std::size_t>(v)];
                for (std::size_t h = 0; h < HoleCount; ++h) {
                    const TFrame f = FrameOf(seat, BoardTables.X[h], BoardTables.Y[h]);
                    t.FromBase[h] = static_cast<int16_t>(-10 * f.R - (v == 1 ? 4 * f.R : 0));
                    t.Cf[h] = static_cast<uint8_t>(std::abs(f.C));
                }
                for (int32_t cf = 0; cf <= 12; ++cf)
                    for (std::size_t h = 0; h < HoleCount; ++h) {
                        const TFrame to = FrameOf(seat, BoardTables.X[h], BoardTables.Y[h]);
                        const int32_t ct = std::abs(to.C);
                        int32_t c = 10 * to.R;
                        if (to.R > 4)
                            c += RoundProduct(ct, TFactor::Half);
                        else
                            c += -(ct * ct) / 4 + RoundProduct(cf - ct, TFactor::TwoFifths) +
                                 RoundProduct(cf, TFactor::ThreeTenths);
                        t.CrossTo[static_cast<std::size_t>(cf)][h] = static_cast<int16_t>(c);
                    }
            }
    }
};

const TScoreTables& ScoreTables() {
    static const TScoreTables tables;
    return tables;
}

const TScoreTable& TableOf(const TPlayer& seat) {
    assert(seat.Evaluator != TEvaluator::None);
    assert(seat.Number >= 1 && seat.Number <= 6);
    return ScoreTables()
        .Of[static_cast<std::size_t>(seat.Number)][seat.Evaluator == TEvaluator::Computer ? 1 : 0];
}

TNode* NodeOf(const TBoard& board, uint8_t hole) {
    return board.Holes.Items(hole);
}

// Refills the seat's own move list with its scored moves in `pos`.
void FillMoves(TPlayer& seat, const TPosition& pos, const TBoard& board) {
    const TScoreTable& table = TableOf(seat);
    seat.Moves.Clear();
    pos.ForEachMove(seat.Number - 1, [&](uint8_t, uint8_t from, uint8_t to) {
        seat.Moves.Add(TMove(NodeOf(board, from), NodeOf(board, to), table.Score(from, to)));
        return true;
    });
}

// One look-ahead over a private compact copy of the position. It follows the recursive
// definition step by step; only the representation differs:
// - moves are generated and explored in one pass, in generation order, without lists;
// - empty slots are skipped through a table (they consume no depth, the root is present);
// - the closing ChooseMove of every cycle needs only the best score, so it counts the draws
//   that it would make instead of making them; the caller makes them all in one go; it
//   reuses a root piece's scores while nothing that piece's moves depend on has changed;
// - the position of the last closing ChooseMove is kept, so that the root seat's own move
//   list can be left as that ChooseMove leaves it.
class TSearch {
public:
    struct TBest {
        uint8_t From = 0, To = 0;
        int32_t Value = 0;
        bool Any = false;
    };

    TSearch(const TSeatSlots& seats, const TBoard& board, int32_t root,
            const std::atomic<bool>* stop)
        : Root_(root), Stop_(stop) {
        Pos_.Load(seats, board);
        for (int s = 0; s < 6; ++s) {
            const TPlayer* p = seats[static_cast<std::size_t>(s)];
            Tables_[static_cast<std::size_t>(s)] = p != nullptr ? &TableOf(*p) : nullptr;
            int n = (s + 1) % 6;
            while (seats[static_cast<std::size_t>(n)] == nullptr && n != s)
                n = (n + 1) % 6;
            Next_[static_cast<std::size_t>(s)] = n;
        }
    }

    // SearchMove's value at slot `index` with `depth` cycles left; at the root slot the
    // chosen move goes to *best when best is given.
    int32_t Visit(int32_t index, int32_t depth, TBest* best) {
        if (Stop_ != nullptr && Stop_->load(std::memory_order_relaxed)) {
            Stopped = true;
            return 0;
        }
        // Step 1-3: the depth falls at the root slot only; empty slots pass the turn on.
        const bool atRoot = index == Root_;
        if (atRoot)
            --depth;
        if (depth < 0)
            return Close();
        const TScoreTable* table = Tables_[static_cast<std::size_t>(index)];
        if (table == nullptr)
            return Visit(Next_[static_cast<std::size_t>(index)], depth, nullptr);
        // Step 4-5: explore every move worth more than 10.
        const int32_t next = Next_[static_cast<std::size_t>(index)];
        int64_t sum = 0;
        int32_t count = 0;
        TBest choice;
        Pos_.ForEachMove(index, [&](uint8_t piece, uint8_t from, uint8_t to) {
            int32_t v = table->Score(from, to);
            if (v > 10) {
                Pos_.Move(index, piece, to);
                const int32_t e = Visit(next, depth, nullptr);
                Pos_.Move(index, piece, from);
                if (Stopped)
                    return false;
                if (atRoot)
                    v += RoundProduct(e, TFactor::ThreeTenths);
                sum += e;
                ++count;
            }
            // Step 6: the first move with the greatest final value.
            if (atRoot && (!choice.Any || v > choice.Value))
                choice = {from, to, v, true};
            return true;
        });
        if (Stopped)
            return 0;
        if (atRoot) {
            if (best != nullptr)
                *best = choice;
            // A root seat without any move inside the look-ahead contributes 0.
            return choice.Any ? choice.Value : 0;
        }
        // Step 7: the average, truncated toward zero.
        return count == 0 ? 0 : static_cast<int32_t>(sum / count);
    }

    uint64_t Draws = 0;
    bool Stopped = false;
    bool HasClosing = false;
    TPosition LastClosing;

private:
    // ChooseMove of the root seat: its best score (0 when it has no move), counting one draw
    // at every move that equals the best so far, the first move included. A piece's scores
    // are kept from the last time they were generated while its hole and the occupancy of
    // every hole its generation looked at stay the same.
    int32_t Close() {
        const TScoreTable& table = *Tables_[static_cast<std::size_t>(Root_)];
        const THoleMask& occupied = Pos_.Occupied();
        int32_t best = 0;
        bool any = false;
        uint64_t draws = 0;
        for (int k = 0; k < 10; ++k) {
            TPieceScores& c = Scores_[static_cast<std::size_t>(k)];
            const uint8_t origin = Pos_.PieceHole(Root_, k);
            if (c.Origin != origin || (occupied & c.Looked) != c.Seen) {
                c.Origin = origin;
                c.Count = 0;
                c.Max = INT32_MIN;
                c.Looked = THoleMask{};
                Pos_.ForEachPieceMove(
                    Root_, k,
                    [&](uint8_t, uint8_t from, uint8_t to) {
                        const int32_t v = table.Score(from, to);
                        c.Values[c.Count++] = v;
                        c.Max = v > c.Max ? v : c.Max;
                        return true;
                    },
                    &c.Looked);
                c.Seen = occupied & c.Looked;
            }
            if (c.Count == 0 || (any && c.Max < best))
                continue; // nothing here equals or beats the best so far
            for (uint32_t i = 0; i < c.Count; ++i) {
                const int32_t v = c.Values[i];
                if (!any || v == best) {
                    any = true;
                    best = v;
                    ++draws;
                } else if (v > best) {
                    best = v;
                }
            }
        }
        Draws += draws;
        LastClosing = Pos_;
        HasClosing = true;
        return best;
    }

    // The scores of one root piece's moves in generation order, and what they depend on.
    struct TPieceScores {
        uint8_t Origin = FullSentinel; // no piece stands there: the first use generates
        THoleMask Looked, Seen;        // the holes looked at, and which of them were occupied
        int32_t Max = 0;
        uint32_t Count = 0;
        std::array<int32_t, 48> Values{}; // at most 6 steps and 36 jump landings
    };

    TPosition Pos_;
    std::array<TPieceScores, 10> Scores_{};
    int32_t Root_;
    const std::atomic<bool>* Stop_;
    std::array<const TScoreTable*, 6> Tables_{};
    std::array<int32_t, 6> Next_{};
};

} // namespace

int32_t ScoreMove(const TPlayer& seat, int32_t fromHole, int32_t toHole) {
    return TableOf(seat).Score(static_cast<uint8_t>(fromHole), static_cast<uint8_t>(toHole));
}

std::optional<TMove> ChooseMove(TPlayer& seat) {
    // Step 1-2: all moves of the seat, scored, in its own list.
    TSeatSlots slots{};
    slots[static_cast<std::size_t>(seat.Number - 1)] = &seat;
    TPosition pos;
    pos.Load(slots, *seat.Board);
    FillMoves(seat, pos, *seat.Board);
    if (seat.Moves.Count() == 0)
        return std::nullopt;
    // Step 3: a draw at every move that equals the choice so far, move 0 included.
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

std::optional<TMove> SearchMove(const TSeatSlots& seats, int32_t index, int32_t root, int32_t depth,
                                TBoard& board, const std::atomic<bool>* stop) {
    assert(index >= 0 && index < 6 && root >= 0 && root < 6);
    assert(seats[static_cast<std::size_t>(root)] != nullptr);
    // Without a cycle of look-ahead the answer is ChooseMove itself, draws and all.
    if ((index == root ? depth - 1 : depth) < 0) {
        assert(seats[static_cast<std::size_t>(index)] != nullptr);
        return ChooseMove(*seats[static_cast<std::size_t>(index)]);
    }
    TSearch search(seats, board, root, stop);
    TSearch::TBest best;
    const int32_t value = search.Visit(index, depth, index == root ? &best : nullptr);
    DiscardRandom(2, search.Draws);
    if (search.HasClosing)
        FillMoves(*seats[static_cast<std::size_t>(root)], search.LastClosing, board);
    if (search.Stopped)
        return std::nullopt;
    if (index != root)
        return TMove(nullptr, nullptr, value);
    if (!best.Any)
        return std::nullopt;
    return TMove(NodeOf(board, best.From), NodeOf(board, best.To), best.Value);
}

} // namespace orv
