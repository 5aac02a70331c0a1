// The computer player's hot paths, each for the engine and for the plain reference
// (tests/support/LiteralAI): move generation, move choice, the high-strength look-ahead over the
// positions of a recorded game, and perft. Every benchmark reports a signature (a count or a
// checksum of the decisions) so that a change of behaviour shows at once.

#include "ai/GameAI.h"
#include "ai/Perft.h"
#include "ai/Position.h"
#include "ai/Random.h"
#include "tests/support/AiFixture.h"
#include "tests/support/AiSignature.h"
#include "tests/support/LiteralAI.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace orv;
using orv::testing::FoldDecision;
using orv::testing::PrintedSignature;
using orv::testing::SetSignaturePosition;
using orv::testing::SignatureGame;
using orv::testing::TSignatureGame;
using orv::testing::TTable;

namespace {

// Six seats after 60 random plies: the board is crowded and long jump chains abound.
TTable& CrowdedGame() {
    static TTable t({1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1});
    static const bool walked = [] {
        std::mt19937 rng(60);
        int toMove = 1;
        for (int ply = 0; ply < 60 && t.PlayRandom(toMove, rng); ++ply)
            toMove = t.NextSeat(toMove);
        return true;
    }();
    static_cast<void>(walked);
    return t;
}

TTable& StartGame() {
    static TTable t({1, 4}, {1, 1});
    return t;
}

// The seat of the crowded game with the most moves.
TPlayer& BusiestSeat() {
    TTable& t = CrowdedGame();
    TPlayer* busiest = nullptr;
    int most = -1;
    for (auto& s : t.Seats) {
        TMoves list;
        s->GenerateAllMovesInto(list);
        if (list.Count() > most) {
            most = list.Count();
            busiest = s.get();
        }
    }
    return *busiest;
}

TPlayer& SeatOf(int64_t which) {
    return which == 0 ? StartGame().Seat(1) : BusiestSeat();
}
const char* NameOf(int64_t which) {
    return which == 0 ? "start" : "crowded";
}

// (a) Generation of all moves of one seat.
void BM_GenerateFast(benchmark::State& state) {
    TPlayer& seat = SeatOf(state.range(0));
    TSeatSlots slots{};
    slots[static_cast<std::size_t>(seat.Number - 1)] = &seat;
    TPosition pos;
    pos.Load(slots, *seat.Board);
    uint64_t moves = 0;
    for (auto _ : state) {
        uint32_t sum = 0;
        pos.ForEachMove(seat.Number - 1, [&](uint8_t, uint8_t from, uint8_t to) {
            sum += from * 121u + to;
            ++moves;
            return true;
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(NameOf(state.range(0)));
    state.SetItemsProcessed(static_cast<int64_t>(moves));
    state.counters["moves"] = pos.CountMoves(seat.Number - 1);
}

void BM_GenerateRules(benchmark::State& state) {
    TPlayer& seat = SeatOf(state.range(0));
    for (auto _ : state) {
        seat.GenerateAllMoves();
        benchmark::DoNotOptimize(seat.Moves.Count());
    }
    state.SetLabel(NameOf(state.range(0)));
    state.SetItemsProcessed(state.iterations() * seat.MoveCount());
    state.counters["moves"] = seat.MoveCount();
}

void BM_GenerateLiteral(benchmark::State& state) {
    TPlayer& seat = SeatOf(state.range(0));
    literal::TLiteralMoves list;
    for (auto _ : state) {
        literal::GenerateAllMovesInto(seat, list);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetLabel(NameOf(state.range(0)));
    state.SetItemsProcessed(state.iterations() * list.Count());
    state.counters["moves"] = list.Count();
}

// (b) ChooseMove: generation, scores and the tie-break draws.
template <bool Fast> uint64_t ChooseCode(TPlayer& seat) {
    if constexpr (Fast) {
        const auto m = ChooseMove(seat);
        return static_cast<uint64_t>(m->From->Index * 121 + m->To->Index);
    } else {
        const auto m = literal::ChooseMove(seat);
        return static_cast<uint64_t>(m->From->Index * 121 + m->To->Index);
    }
}

template <bool Fast> void BM_ChooseMove(benchmark::State& state) {
    TPlayer& seat = SeatOf(state.range(0));
    // The signature: 64 choices from a fixed seed, the draws deciding the ties.
    Randomize(7);
    uint64_t checksum = 0;
    for (int i = 0; i < 64; ++i)
        checksum = checksum * 31 + ChooseCode<Fast>(seat);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChooseCode<Fast>(seat));
    state.SetLabel(NameOf(state.range(0)));
    state.counters["signature"] = static_cast<double>(checksum % 1000000007);
}

// (c) The signature game (tests/support/AiSignature.h): every position of a game of two
// high-strength seats searched again; the label shows the signature that ai_signature_tests pins.
template <bool Fast> void BM_HighStrengthGame(benchmark::State& state) {
    const TSignatureGame& game = SignatureGame();
    TTable t({1, 4}, {2, 2});
    std::vector<double> fastest(game.Positions.size(), 1e300);
    uint64_t signature = 0;
    for (auto _ : state) {
        signature = 0;
        for (std::size_t i = 0; i < game.Positions.size(); ++i) {
            state.PauseTiming();
            SetSignaturePosition(t, game.Positions[i]);
            state.ResumeTiming();
            const int root = game.ToMove[i] - 1;
            const auto start = std::chrono::steady_clock::now();
            if constexpr (Fast) {
                signature = FoldDecision(signature, *SearchMove(t.Slots, root, root, 1, t.Board));
            } else {
                signature =
                    FoldDecision(signature, *literal::SearchMove(t.Slots, root, root, 1, t.Board));
            }
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            fastest[i] = std::min(fastest[i], ms);
        }
    }
    double sum = 0, worst = 0;
    for (double ms : fastest) {
        sum += ms;
        worst = std::max(worst, ms);
    }
    state.counters["decisions"] = static_cast<double>(game.Positions.size());
    state.counters["mean_ms"] = sum / static_cast<double>(fastest.size());
    state.counters["worst_ms"] = worst;
    state.SetLabel("signature " + std::to_string(PrintedSignature(signature)));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(game.Positions.size()));
}

// (d) Perft from the start layouts: 2 seats (1, 4) or 6 seats.
template <bool Fast> void BM_Perft(benchmark::State& state) {
    const auto seats =
        state.range(0) == 2 ? std::vector<int>{1, 4} : std::vector<int>{1, 2, 3, 4, 5, 6};
    const auto depth = static_cast<int32_t>(state.range(1));
    TTable t(seats, {});
    uint64_t generated = 0; // moves generated by one run: the leaves of every depth
    for (int32_t d = 1; d <= depth; ++d)
        generated += Perft(t.Slots, 1, d);
    uint64_t leaves = 0;
    for (auto _ : state) {
        leaves = Fast ? Perft(t.Slots, 1, depth) : literal::Perft(t.Slots, 1, depth);
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["leaves"] = static_cast<double>(leaves);
    state.counters["moves_per_s"] =
        benchmark::Counter(static_cast<double>(generated) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_GenerateFast)->Arg(0)->Arg(1);
BENCHMARK(BM_GenerateRules)->Arg(0)->Arg(1);
BENCHMARK(BM_GenerateLiteral)->Arg(0)->Arg(1);
BENCHMARK(BM_ChooseMove<true>)->Name("BM_ChooseMoveFast")->Arg(0)->Arg(1);
BENCHMARK(BM_ChooseMove<false>)->Name("BM_ChooseMoveLiteral")->Arg(0)->Arg(1);
BENCHMARK(BM_HighStrengthGame<true>)
    ->Name("BM_HighStrengthGameFast")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_HighStrengthGame<false>)
    ->Name("BM_HighStrengthGameLiteral")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Perft<true>)
    ->Name("BM_PerftFast")
    ->Args({2, 5})
    ->Args({6, 5})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Perft<false>)
    ->Name("BM_PerftLiteral")
    ->Args({2, 4})
    ->Args({6, 4})
    ->Unit(benchmark::kMillisecond);
