// The look-ahead of two and three cycles on several threads and with its transposition table,
// and the single cycle of three and four seats on several threads, against the plain search in
// one pass: the same move and value, the same root move list and the same number of draws.

#include "tests/support/AiDifferential.h"
#include "tests/support/AiSignature.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace orv;
using namespace orv::testing;

namespace {

// Counts the draws by their bound; a discard counts as the draws it stands for.
class TCountedDraws final : public TRandomSource {
public:
    int32_t Below(int32_t n) override {
        ++Counts[n];
        return 0;
    }
    void Discard(int32_t n, uint64_t count) override { Counts[n] += count; }
    std::map<int32_t, uint64_t> Counts;
};

struct TRun {
    std::optional<TMove> Result;
    std::string RootMoves;
    std::map<int32_t, uint64_t> Draws;
};

TRun RunSearch(TTable& t, int seat, int depth, const TSearchEffort& effort) {
    TCountedDraws draws;
    TRun r;
    const auto before = t.Snapshot();
    {
        const TScopedRandomSource scope(draws);
        r.Result = SearchMove(t.Slots, seat - 1, seat - 1, depth, t.Board, nullptr, effort);
    }
    EXPECT_EQ(t.Snapshot(), before);
    r.RootMoves = MovesText(t.Seat(seat).Moves);
    r.Draws = draws.Counts;
    return r;
}

void ExpectSameAsPlain(TTable& t, int seat, int depth, const std::string& where) {
    const TRun plain = RunSearch(t, seat, depth, {1, false});
    ASSERT_TRUE(plain.Result.has_value()) << where;
    ASSERT_FALSE(plain.Draws.empty()) << where;
    const TSearchEffort efforts[] = {{0, true}, {4, true}, {1, true}, {3, false}};
    for (const TSearchEffort& e : efforts) {
        const std::string how = where + ", threads " + std::to_string(e.Threads) +
                                (e.Transpositions ? " with table" : " without table");
        const TRun r = RunSearch(t, seat, depth, e);
        ASSERT_TRUE(r.Result.has_value()) << how;
        EXPECT_TRUE(SameMove(*r.Result, *plain.Result))
            << how << ": " << r.Result->Value << " vs " << plain.Result->Value;
        EXPECT_EQ(r.RootMoves, plain.RootMoves) << how;
        EXPECT_EQ(r.Draws, plain.Draws) << how;
    }
}

} // namespace

TEST(SearchEffort, SignatureGamePositionsGiveThePlainResult) {
    struct TCase {
        std::size_t Ply;
        int Depth;
    };
    // The start, the middle game and the run-in, where three cycles are quick.
    const TCase cases[] = {{0, 2}, {24, 2}, {40, 2}, {47, 3}, {49, 3}};
    const TSignatureGame& game = SignatureGame();
    TTable t({1, 4}, {2, 2});
    for (const TCase& c : cases) {
        ASSERT_LT(c.Ply, game.Positions.size());
        SetSignaturePosition(t, game.Positions[c.Ply]);
        ExpectSameAsPlain(t, game.ToMove[c.Ply], c.Depth,
                          "ply " + std::to_string(c.Ply) + ", depth " + std::to_string(c.Depth));
    }
}

// The game's high strength with three and four seats shares its single cycle out among threads:
// the plain one-pass result, in positions from the start to the run-in.
TEST(SearchEffort, OneCycleOfThreeAndFourSeatsGivesThePlainResult) {
    std::mt19937 rng(2611);
    for (const std::vector<int>& seats :
         {std::vector<int>{1, 3, 5}, std::vector<int>{2, 3, 5, 6}}) {
        TTable t(seats, std::vector<uint8_t>(seats.size(), 2));
        int toMove = seats.front();
        for (int ply = 0; ply <= 120; ++ply) {
            if (ply % 30 == 0)
                ExpectSameAsPlain(t, toMove, 1,
                                  std::to_string(seats.size()) + " seats, ply " +
                                      std::to_string(ply));
            if (!t.PlayRandom(toMove, rng))
                break;
            toMove = t.NextSeat(toMove);
        }
    }
}

// With more than two seats the work is the moves of the seat after each reply, whose values
// are averaged again; the answers must be the plain search's all the same.
TEST(SearchEffort, MoreSeatsGiveThePlainResult) {
    struct TCase {
        std::vector<int> Seats;
        int Plies;
    };
    // Four seats at two cycles take minutes on one thread; three show the averaging.
    const TCase cases[] = {{{1, 3, 5}, 0}, {{2, 4, 6}, 12}};
    std::mt19937 rng(2828);
    for (const TCase& c : cases) {
        TTable t(c.Seats, RandomControls(c.Seats.size(), rng));
        int toMove = c.Seats.front();
        for (int ply = 0; ply < c.Plies && t.PlayRandom(toMove, rng); ++ply)
            toMove = t.NextSeat(toMove);
        ExpectSameAsPlain(t, toMove, 2, std::to_string(c.Seats.size()) + " seats");
    }
}

// A caller that wants only the answer lets bounds skip the root seat's moves that cannot beat
// a choice below the root: the move and the value stay those of the full search, on positions
// of random games of every stage and on the recorded game's run-in, at three and four cycles.
TEST(SearchEffort, AnswerOnlyGivesTheFullSearchsMoveAndValue) {
    struct TCase {
        int Depth;
        std::size_t Games;
        int Plies, Every;
    };
    // Random games of two seats (random evaluators) at three cycles, quick ones; four cycles
    // in the recorded game's run-in, where the full search is quick too.
    const TCase cases[] = {{3, 2, 90, 15}};
    std::mt19937 rng(3001);
    for (const TCase& c : cases) {
        for (std::size_t g = 0; g < c.Games; ++g) {
            TTable t({1, 4}, RandomControls(2, rng));
            int toMove = 1;
            for (int ply = 0; ply <= c.Plies; ++ply) {
                if (ply % c.Every == 0) {
                    const std::string where = "depth " + std::to_string(c.Depth) + ", game " +
                                              std::to_string(g) + ", ply " + std::to_string(ply);
                    TSearchEffort bounded;
                    bounded.AnswerOnly = true;
                    const TRun full = RunSearch(t, toMove, c.Depth, {});
                    const TRun fast = RunSearch(t, toMove, c.Depth, bounded);
                    ASSERT_EQ(full.Result.has_value(), fast.Result.has_value()) << where;
                    if (full.Result) {
                        EXPECT_TRUE(SameMove(*fast.Result, *full.Result))
                            << where << ": " << fast.Result->Value << " vs " << full.Result->Value;
                    }
                }
                if (!t.PlayRandom(toMove, rng))
                    break;
                toMove = t.NextSeat(toMove);
            }
        }
    }
    const TSignatureGame& game = SignatureGame();
    TTable t({1, 4}, {2, 2});
    for (const std::size_t ply : {std::size_t{47}, std::size_t{49}}) {
        SetSignaturePosition(t, game.Positions[ply]);
        TSearchEffort bounded;
        bounded.AnswerOnly = true;
        const TRun full = RunSearch(t, game.ToMove[ply], 4, {});
        const TRun fast = RunSearch(t, game.ToMove[ply], 4, bounded);
        ASSERT_TRUE(full.Result && fast.Result) << "ply " << ply;
        EXPECT_TRUE(SameMove(*fast.Result, *full.Result)) << "ply " << ply;
    }
}
