// Whole games through the controller and its workers, whole loaded games of three and four
// high-strength seats with their worst decision, and the release of a game during a computer
// turn.

#include "ai/Random.h"
#include "game/BoardState.h"
#include "game/Game.h"
#include "game/IViewHost.h"
#include "game/SaveFormat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace orv;

namespace {

// Tells the waiting thread when the game is over.
class TEndHost : public IViewHost {
public:
    void CommandsChanged(const TCommandStates& states) override {
        if (states[TCommand::Replay])
            End();
    }
    void SeatChanged(int32_t) override {}
    void GameStalled(int32_t) override { End(); }
    void WorkerFailed(const std::string&) override { End(); }
    void Wait() {
        std::unique_lock<std::mutex> g(Lock_);
        Wake_.wait(g, [this] { return Over_; });
    }

private:
    void End() {
        const std::lock_guard<std::mutex> g(Lock_);
        Over_ = true;
        Wake_.notify_all();
    }
    std::mutex Lock_;
    std::condition_variable Wake_;
    bool Over_ = false;
};

struct TBenchTable {
    TEndHost Host;
    TBoardState View{&Host};
    std::unique_ptr<TGame> Game = std::make_unique<TGame>();
    explicit TBenchTable(int32_t delay) {
        Game->SetView(&View);
        Game->SetLogEnabled(false);
        Game->SetComputerDelay(delay);
    }
    ~TBenchTable() { Game.reset(); }
};

// A stable signature of a game: changes whenever a decision changes.
uint64_t Signature(const TMoves& history) {
    uint64_t h = 1469598103934665603ULL;
    for (const TMove& m : history)
        for (int32_t v : {m.From->X, m.From->Y, m.To->X, m.To->Y}) {
            h ^= static_cast<uint64_t>(v + 100);
            h *= 1099511628211ULL;
        }
    return h;
}

// Two high-strength seats play a whole game with no pause, each turn on its own worker.
void BM_WholeGameTwoHighStrengthSeats(benchmark::State& state) {
    int64_t moves = 0;
    double seconds = 0;
    uint64_t signature = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Randomize(1);
        TBenchTable t(0);
        t.Game->AddPlayer(1, TControl::High, 1);
        t.Game->AddPlayer(4, TControl::High, 4);
        t.Game->StartGame();
        t.Host.Wait();
        t.Game->StopWorkers();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        moves += t.Game->HistoryCount();
        signature = Signature(t.Game->HistoryCopy());
    }
    state.counters["moves/game"] =
        static_cast<double>(moves) / static_cast<double>(state.iterations());
    state.counters["ms/move"] = 1e3 * seconds / static_cast<double>(moves);
    state.counters["signature"] = static_cast<double>(signature % 1000000007ULL);
}
BENCHMARK(BM_WholeGameTwoHighStrengthSeats)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same game played on the calling thread: what the workers add is the difference.
void BM_WholeGameTwoHighStrengthSeatsOneThread(benchmark::State& state) {
    int64_t moves = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Randomize(1);
        TBenchTable t(0);
        t.Game->SetWorkersEnabled(false);
        t.Game->AddPlayer(1, TControl::High, 1);
        t.Game->AddPlayer(4, TControl::High, 4);
        t.Game->StartGame();
        while (t.Game->IsAcceptingInput()) {
            const std::optional<TMove> m = t.Game->ComputeComputerMove();
            if (!m)
                break;
            t.Game->HandleClick(m->From->X, m->From->Y);
            t.Game->HandleClick(m->To->X, m->To->Y);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        moves += t.Game->HistoryCount();
    }
    state.counters["ms/move"] = 1e3 * seconds / static_cast<double>(moves);
}
BENCHMARK(BM_WholeGameTwoHighStrengthSeatsOneThread)->Unit(benchmark::kMillisecond);

// A loaded game of three or four high-strength seats (arg 0), played to its end on the calling
// thread. The look-ahead breaks no ties, so the seed (arg 1) varies the game through its
// opening: two rounds of medium-strength moves drawn from it, then saved and loaded with every
// seat at high. Every decision is timed: a game keeps high strength only while its worst
// decision stays within a second (game/Game.h, MaxHighStrengthSeats). The signature changes
// whenever a decision does.
void BM_WholeLoadedGameHighSeats(benchmark::State& state) {
    const auto seats = static_cast<std::size_t>(state.range(0));
    const std::vector<int32_t> numbers =
        seats == 3 ? std::vector<int32_t>{1, 3, 5} : std::vector<int32_t>{2, 3, 5, 6};
    TSavedGame start;
    {
        Randomize(static_cast<uint64_t>(state.range(1)));
        TGame made;
        made.SetWorkersEnabled(false);
        made.SetLogEnabled(false);
        for (const int32_t s : numbers)
            made.AddPlayer(s, TControl::Medium, s);
        made.StartGame();
        for (std::size_t ply = 0; ply < 2 * seats; ++ply) {
            const std::optional<TMove> m = made.ComputeComputerMove();
            if (!m)
                break;
            made.HandleClick(m->From->X, m->From->Y);
            made.HandleClick(m->To->X, m->To->Y);
        }
        start = made.SavedCopy();
    }
    for (TSavedSeat& s : start.Seats)
        s.ControlType = TControl::High;
    double worst = 0;
    double total = 0;
    int64_t decisions = 0;
    int64_t moves = 0;
    int32_t winner = 0;
    uint64_t signature = 0;
    for (auto _ : state) {
        TBenchTable t(0);
        t.Game->SetWorkersEnabled(false);
        t.Game->LoadSavedGame(start, /*startTurn=*/false);
        if (!t.Game->SeatsMadeMedium().empty()) {
            state.SkipWithError("the load made high seats medium");
            return;
        }
        while (t.Game->IsAcceptingInput() && t.Game->HistoryCount() < 3000) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::optional<TMove> m = t.Game->ComputeComputerMove();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            if (!m)
                break;
            worst = std::max(worst, ms);
            total += ms;
            ++decisions;
            t.Game->HandleClick(m->From->X, m->From->Y);
            if (t.Game->HandleClick(m->To->X, m->To->Y) == ClickWon)
                winner = t.Game->CurrentSeat();
        }
        moves = t.Game->HistoryCount();
        signature = Signature(t.Game->HistoryCopy());
    }
    state.counters["worst-ms"] = worst;
    state.counters["mean-ms"] = decisions == 0 ? 0 : total / static_cast<double>(decisions);
    state.counters["moves"] = static_cast<double>(moves);
    state.counters["winner"] = winner;
    state.counters["signature"] = static_cast<double>(signature % 1000000007ULL);
}
// One game per seed: a game of four takes some seconds.
BENCHMARK(BM_WholeLoadedGameHighSeats)
    ->ArgsProduct({{3, 4}, {1, 2, 3}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Releasing a game while its worker is in a long look-ahead (arg 0: six high-strength seats)
// or in the pause between its clicks (arg 1: a pause of a minute). Target: well under 100 ms.
void BM_ReleaseDuringComputerTurn(benchmark::State& state) {
    const bool pause = state.range(0) == 1;
    for (auto _ : state) {
        TBenchTable t(pause ? 60'000 : 0);
        if (pause) {
            t.Game->AddPlayer(1, TControl::Medium, 1);
            t.Game->AddPlayer(4, TControl::Medium, 4);
        } else {
            for (int32_t s = 1; s <= 6; ++s)
                t.Game->AddPlayer(s, TControl::High, s);
        }
        t.Game->StartGame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto t0 = std::chrono::steady_clock::now();
        t.Game.reset();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
}
// Each iteration also waits 5 ms for the turn to get going: a fixed count keeps the run short.
BENCHMARK(BM_ReleaseDuringComputerTurn)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
