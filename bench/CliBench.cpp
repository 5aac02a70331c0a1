// orvanta-cli as a user runs it: `perft` from the start of a two- and a six-seat game (load and
// count; items per second are counted sequences), a self-play game of a high against a medium
// seat through the controller's workers (wall time: the work runs on the workers), and `check`
// of a huge and of a long file by the built executable, with its peak memory. The printed
// counters are stable signatures.

#include "bench/BenchFiles.h"
#include "game/Game.h"
#include "tools/Cli.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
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
        game.LogEnabled = false;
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
