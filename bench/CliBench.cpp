// orvanta-cli as a user runs it: `perft` from the start of a two- and a six-seat game (load and
// count; items per second are counted sequences), `search --depth D` at positions of a recorded
// high-strength game, self-play games (a high against a medium seat, and medium seats for games
// per second), and `check` of a huge and of a long file by the built executable, with its peak
// memory. The printed counters are stable signatures.

#include "bench/BenchFiles.h"
#include "game/Game.h"
#include "tools/Cli.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;

// The start position of the given seats (all persons, so no worker starts), saved once.
std::string StartFile(const std::vector<int32_t>& seats) {
    std::string name = "start";
    for (const int32_t s : seats)
        name += std::to_string(s);
    const std::string path = bench::BenchFile(name + ".sav");
    if (!fs::exists(path)) {
        TGame game;
        game.SetWorkersEnabled(false);
        game.SetLogEnabled(false);
        for (const int32_t s : seats)
            game.AddPlayer(s, TControl::Person, s);
        game.StartGame();
        game.SaveGame(path);
    }
    return path;
}

void Perft(benchmark::State& state, const std::vector<int32_t>& seats) {
    const std::string file = StartFile(seats);
    const std::string depth = std::to_string(state.range(0));
    uint64_t nodes = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunCli({"perft", file, depth}, out, err) != CliOk) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        std::istringstream in(out.str());
        std::string word;
        in >> word >> word >> word >> nodes;
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes));
}

void BM_CliPerftTwoSeats(benchmark::State& state) {
    Perft(state, {1, 4});
}
void BM_CliPerftSixSeats(benchmark::State& state) {
    Perft(state, {1, 2, 3, 4, 5, 6});
}
BENCHMARK(BM_CliPerftTwoSeats)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliPerftSixSeats)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

// A game of two high-strength seats (1 and 4) played from the start, each deciding with its
// own look-ahead, saved after `plies` moves: a recorded game cut at that point.
std::string RecordedFile(int32_t plies) {
    const std::string path = bench::BenchFile("recorded-" + std::to_string(plies) + ".sav");
    if (!fs::exists(path)) {
        TGame game;
        game.SetWorkersEnabled(false);
        game.SetLogEnabled(false);
        game.AddPlayer(1, TControl::High, 1);
        game.AddPlayer(4, TControl::High, 4);
        game.StartGame();
        for (int32_t k = 0; k < plies; ++k) {
            const std::optional<TMove> m = game.ComputeComputerMove();
            if (!m)
                break;
            game.HandleClick(m->From->X, m->From->Y);
            if (game.HandleClick(m->To->X, m->To->Y) == ClickWon)
                break;
        }
        game.SaveGame(path);
    }
    return path;
}

// The search's answer "FX FY TX TY VALUE" as counters: the value, and the holes and value
// folded into `decision`.
void CountDecision(benchmark::State& state, const std::string& answer) {
    std::istringstream in(answer);
    int64_t fx = 0, fy = 0, tx = 0, ty = 0, value = 0;
    in >> fx >> fy >> tx >> ty >> value;
    state.counters["value"] = static_cast<double>(value);
    state.counters["decision"] =
        static_cast<double>(((fx + 20) * 40 + fy + 20) * 1600 + (tx + 20) * 40 + ty + 20);
}

// `search FILE --depth D --seed 1` at ply P of the recorded game: the decision (its holes and
// value folded into `decision`) must stay the same whatever makes the search faster.
void BM_CliSearch(benchmark::State& state) {
    const std::string file = RecordedFile(static_cast<int32_t>(state.range(0)));
    const std::string depth = std::to_string(state.range(1));
    std::string result;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunCli({"search", file, "--depth", depth, "--seed", "1"}, out, err) != CliOk) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        result = out.str();
    }
    CountDecision(state, result);
}
BENCHMARK(BM_CliSearch)
    ->ArgNames({"ply", "depth"})
    ->Args({0, 2})
    ->Args({24, 2})
    ->Args({0, 3})
    ->Args({24, 3})
    ->Args({16, 3}) // the game's hardest position at this depth
    ->Args({0, 4})
    ->Args({30, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same on T threads, one and all of the machine's in one run, so that the speed-up is
// measured side by side: the table and the memory of closing choices are the ones the
// previous iteration left (a long-lived caller reuses them).
void BM_CliSearchThreads(benchmark::State& state) {
    const std::string file = RecordedFile(static_cast<int32_t>(state.range(0)));
    const std::string threads = std::to_string(
        state.range(1) != 0 ? state.range(1) : std::max(1u, std::thread::hardware_concurrency()));
    std::string result;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunCli({"search", file, "--depth", "3", "--seed", "1", "--threads", threads}, out,
                   err) != CliOk) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        result = out.str();
    }
    CountDecision(state, result);
    state.counters["threads"] = std::stod(threads);
}
BENCHMARK(BM_CliSearchThreads)
    ->ArgNames({"ply", "threads"}) // threads 0: one per hardware thread
    ->Args({18, 1})
    ->Args({18, 0})
    ->Args({48, 1})
    ->Args({48, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Twenty games of two medium seats; items per second are games per second.
void BM_CliSelfPlayMedium(benchmark::State& state) {
    constexpr int64_t games = 20;
    std::string last;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunCli(
                {"selfplay", "--seats", "1:1,4:1", "--games", std::to_string(games), "--seed", "1"},
                out, err) != CliOk) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        last = out.str();
    }
    // The total of moves played is the signature.
    std::istringstream in(last);
    std::string word;
    int64_t moves = 0;
    while (in >> word)
        if (word == "moves") {
            int64_t m = 0;
            in >> m;
            moves += m;
        }
    state.counters["moves"] = static_cast<double>(moves);
    state.SetItemsProcessed(state.iterations() * games);
}
BENCHMARK(BM_CliSelfPlayMedium)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliSelfPlayHighAgainstMedium(benchmark::State& state) {
    std::string last;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (RunCli({"selfplay", "--seats", "1:2,4:1", "--seed", "1"}, out, err) != CliOk) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        last = out.str();
    }
    std::istringstream in(last);
    std::string word;
    int64_t winner = 0, moves = 0;
    in >> word >> word >> word >> winner >> word >> moves;
    state.counters["winner"] = static_cast<double>(winner);
    state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_CliSelfPlayHighAgainstMedium)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- `orvanta-cli check` as a separate process: wall time and its peak resident memory ----

struct TChildRun {
    int Status = -1;
    double MaxRssMb = 0; // the child's peak resident size
};

// Runs the built orvanta-cli with `args`, its output discarded.
TChildRun RunCliProcess(const std::vector<std::string>& args) {
    std::vector<std::string> all = {ORVANTA_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    TChildRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    rusage usage{};
    if (child < 0 || ::wait4(child, &run.Status, 0, &usage) != child)
        return run;
    run.MaxRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    return run;
}

// `check` of a file; the counters give the peak memory of the process and the part of it
// above a check of the smallest game.
void CliCheck(benchmark::State& state, const std::string& file, int expectedExit) {
    const double baseline = RunCliProcess({"check", StartFile({1, 4})}).MaxRssMb;
    TChildRun run;
    for (auto _ : state) {
        run = RunCliProcess({"check", file});
        if (!WIFEXITED(run.Status) || WEXITSTATUS(run.Status) != expectedExit) {
            state.SkipWithError("unexpected exit of orvanta-cli check");
            return;
        }
    }
    const double fileMb = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
    state.counters["file-MB"] = fileMb;
    state.counters["max-rss-MB"] = run.MaxRssMb;
    state.counters["above-smallest-MB"] = run.MaxRssMb - baseline;
}

// Refused by its size before any byte is read (before: 7.5 s and 2.1 GB).
void BM_CliCheckTwoGiBOfZeros(benchmark::State& state) {
    CliCheck(state, bench::ZerosFile("zeros-2GiB.sav", uint64_t{2} << 30), CliRefused);
}
// A valid game of 10^6 moves (16 MB): read, checked and taken over by the controller.
void BM_CliCheckMillionMoveGame(benchmark::State& state) {
    CliCheck(state, bench::SyntheticFile(1000000), CliOk);
}
BENCHMARK(BM_CliCheckTwoGiBOfZeros)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliCheckMillionMoveGame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace orv
