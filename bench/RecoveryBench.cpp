// The recovery copy's cost to the thread that makes a move (the window's, or a computer
// worker's): after every move the controller takes a copy of the game under its lock and hands
// it to the keeper, whose own thread writes it. The target is at most 1 ms per move for a game
// of 1,000 moves. BM_RecoveryWrite is the writer thread's share, for comparison: the atomic
// write of the same game, synced to the disk.

#include "bench/BenchFiles.h"
#include "game/Game.h"
#include "game/Recovery.h"
#include "game/SaveFormat.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace orv {
namespace {

// The window thread's share of a move: the copy under StateLock and the handing over, exactly
// what the controller does after the move itself.
void BM_RecoveryKeepPerMove(benchmark::State& state) {
    const std::filesystem::path folder = bench::BenchFile("recovery-keep");
    std::filesystem::create_directories(folder);
    TRecovery recovery(folder.string() + "/");
    TGame game;
    game.SetWorkersEnabled(false);
    game.LoadGame(bench::SyntheticFile(state.range(0)));
    std::size_t moves = 0;
    for (auto _ : state) {
        recovery.Keep(game.SavedCopy());
        moves = static_cast<std::size_t>(game.HistoryCount() + game.UndoneCount());
    }
    recovery.Flush();
    state.counters["moves"] = static_cast<double>(moves);
    state.SetLabel("per move on the moving thread");
}
BENCHMARK(BM_RecoveryKeepPerMove)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The writer thread's share: one copy written as a save is.
void BM_RecoveryWrite(benchmark::State& state) {
    TGame game;
    game.SetWorkersEnabled(false);
    game.LoadGame(bench::SyntheticFile(state.range(0)));
    const TSavedGame copy = game.SavedCopy();
    const std::string file = bench::BenchFile("recovery-write.sav");
    for (auto _ : state)
        WriteSavedGame(file, copy);
    state.SetLabel("per copy on the writer thread");
}
BENCHMARK(BM_RecoveryWrite)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orv
