// The load and save of long games through the controller, and the file check on its own.
// Two kinds of game: a real six-seat game of computer seats played to its winner (seeded, so
// its move count is a stable signature), and synthetic games of two seats stepping one piece
// each back and forth, to show that time grows linearly with the number of moves.

#include "ai/Random.h"
#include "bench/BenchFiles.h"
#include "game/BoardState.h"
#include "game/Game.h"
#include "game/SaveFormat.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;
using bench::BenchFile;
using bench::SyntheticFile;
using bench::ZerosFile;

std::vector<unsigned char> Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A controller with its headless view.
struct TTable {
    TBoardState View;
    std::unique_ptr<TGame> Game = std::make_unique<TGame>();
    TTable() {
        Game->SetView(&View);
        Game->SetLogEnabled(false);
        Game->SetWorkersEnabled(false);
    }
    ~TTable() { Game.reset(); }
};

// Plays computer moves inline until a seat wins or `limit` moves are made; the moves made.
int PlayInline(TGame& game, int limit) {
    for (int i = 0; i < limit; ++i) {
        const std::optional<TMove> m = game.ComputeComputerMove();
        if (!m)
            return i;
        game.HandleClick(m->From->X, m->From->Y);
        if (game.HandleClick(m->To->X, m->To->Y) == ClickWon)
            return i + 1;
    }
    return limit;
}

// A game of six medium computer seats, saved one move before its winner's last move (a won
// game is never saved: it has no seat to move).
const std::string& RealGameFile() {
    static const std::string name = [] {
        auto seated = [] {
            auto t = std::make_unique<TTable>();
            for (int32_t s = 1; s <= 6; ++s)
                t->Game->AddPlayer(s, TControl::Medium, s);
            t->Game->StartGame();
            return t;
        };
        Randomize(20240611);
        const int length = PlayInline(*seated()->Game, 5000);
        Randomize(20240611);
        const auto t = seated();
        PlayInline(*t->Game, length - 1);
        const std::string file = BenchFile("real.sav");
        t->Game->SaveGame(file);
        return file;
    }();
    return name;
}

void LoadInto(benchmark::State& state, const std::string& file) {
    const int64_t bytes = static_cast<int64_t>(fs::file_size(file));
    int32_t moves = 0;
    for (auto _ : state) {
        TTable t;
        benchmark::DoNotOptimize(t.Game->LoadGame(file, false));
        moves = t.Game->HistoryCount() + t.Game->UndoneCount();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["moves"] = moves;
}

void SaveFrom(benchmark::State& state, const std::string& file) {
    TTable t;
    t.Game->LoadGame(file, false);
    const std::string target = BenchFile("saved.sav");
    for (auto _ : state)
        t.Game->SaveGame(target);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(target)));
    state.counters["moves"] = t.Game->HistoryCount() + t.Game->UndoneCount();
}

void BM_LoadRealGame(benchmark::State& state) {
    LoadInto(state, RealGameFile());
}
void BM_SaveRealGame(benchmark::State& state) {
    SaveFrom(state, RealGameFile());
}
// The same into a file with a second hard link: written in place, through a synced copy of
// the old content and a synced note (three more syncs than the rename).
void BM_SaveRealGameInPlace(benchmark::State& state) {
    TTable t;
    t.Game->LoadGame(RealGameFile(), false);
    const std::string target = BenchFile("linked.sav"), link = BenchFile("linked-too.sav");
    t.Game->SaveGame(target);
    std::error_code ignored;
    fs::remove(link, ignored);
    fs::create_hard_link(target, link);
    for (auto _ : state)
        t.Game->SaveGame(target);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(target)));
}
void BM_LoadLongGame(benchmark::State& state) {
    LoadInto(state, SyntheticFile(state.range(0)));
}
void BM_SaveLongGame(benchmark::State& state) {
    SaveFrom(state, SyntheticFile(state.range(0)));
}
void BM_CheckLongGame(benchmark::State& state) {
    // Parsing and checking alone, without the disk and without a controller.
    const std::vector<unsigned char> bytes = Contents(SyntheticFile(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseSavedGame(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// ---- Bounded reading (the memory of the same cases: cli_bench, on the real executable) ----

// Reads a file that the format refuses, every iteration; `accepted` reports it taken.
void RefuseEachTime(benchmark::State& state, const std::string& name, const char* accepted) {
    auto refuse = [&] {
        try {
            ReadSavedGame(name);
            state.SkipWithError(accepted);
        } catch (const ESaveFormatError&) {
        }
    };
    for (auto _ : state)
        refuse();
}

// A 2 GiB file of zeros (sparse, so it costs no disk): refused by its size before any read.
void BM_RefuseTwoGiBFile(benchmark::State& state) {
    RefuseEachTime(state, ZerosFile("zeros-2GiB.sav", uint64_t{2} << 30),
                   "a 2 GiB file was accepted");
}

// Zeros just below the size limit: read until the second integer, which names no seat.
void BM_RefuseZerosBelowTheLimit(benchmark::State& state) {
    RefuseEachTime(state, ZerosFile("zeros-limit.sav", MaxSavedGameBytes), "zeros were accepted");
}

// A valid game of 10^6 moves (16 MB), read and checked from the disk as a load does.
void BM_ReadMillionMoveGame(benchmark::State& state) {
    const std::string name = SyntheticFile(1000000);
    std::size_t moves = 0;
    for (auto _ : state) {
        const TSavedGame g = ReadSavedGame(name);
        moves = g.History.size() + g.Undone.size();
    }
    state.counters["moves"] = static_cast<double>(moves);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(name)));
}

// The same into a controller, as orvanta-cli check does.
void BM_LoadMillionMoveGame(benchmark::State& state) {
    const std::string name = SyntheticFile(1000000);
    for (auto _ : state) {
        TTable t;
        benchmark::DoNotOptimize(t.Game->LoadGame(name, false));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(name)));
}

BENCHMARK(BM_RefuseTwoGiBFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefuseZerosBelowTheLimit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMillionMoveGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMillionMoveGame)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LoadRealGame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveRealGame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveRealGameInPlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLongGame)
    ->RangeMultiplier(16)
    ->Range(1 << 10, 1 << 18)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLongGame)
    ->RangeMultiplier(16)
    ->Range(1 << 10, 1 << 18)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckLongGame)
    ->RangeMultiplier(16)
    ->Range(1 << 10, 1 << 18)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orv
