// orvanta-cli as a user runs it: `perft` from the start of a two- and a six-seat game (load and
// count; items per second are counted sequences), and a self-play game of a high against a
// medium seat through the controller's workers (wall time: the work runs on the workers).
// The printed counters are stable signatures.

#include "game/Game.h"
#include "tools/Cli.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orv {
namespace {

namespace fs = std::filesystem;

// The start position of the given seats (all persons, so no worker starts), saved once.
std::string StartFile(const std::vector<int32_t>& seats) {
    static const fs::path dir = [] {
        const fs::path d =
            fs::temp_directory_path() / ("orvanta-cli-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    std::string name = "start";
    for (const int32_t s : seats)
        name += std::to_string(s);
    const std::string path = (dir / (name + ".sav")).string();
    if (!fs::exists(path)) {
        TGame game;
        game.SetWorkersEnabled(false);
        game.LogEnabled = false;
        for (const int32_t s : seats)
            game.AddPlayer(s, 0, s);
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

} // namespace
} // namespace orv
