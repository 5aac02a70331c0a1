// The course of a long game: every seat's distance after each of 300 moves, and the hint's
// alternative to every move, as if people had made them all (the most the window asks for).

#include "ai/Random.h"
#include "game/BoardState.h"
#include "game/Course.h"
#include "game/Game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

using namespace orv;

namespace {

// A controller with its view, and the game's 300 moves in it.
struct TLongGame {
    TBoardState View;
    std::unique_ptr<TGame> Game;
    ~TLongGame() { Game.reset(); }
};

// Six seats on this thread for 300 moves, each move the medium computer's choice or, one time
// in three, any legal move, as a person still learning plays: the computer alone wins within
// some 250 moves. The first seed whose game lasts 300 moves.
std::unique_ptr<TLongGame> LongGame() {
    for (uint64_t seed = 300;; ++seed) {
        Randomize(seed);
        auto table = std::make_unique<TLongGame>();
        table->Game = std::make_unique<TGame>();
        TGame& game = *table->Game;
        game.SetView(&table->View);
        game.SetLogEnabled(false);
        game.SetWorkersEnabled(false);
        for (int32_t seat = 1; seat <= 6; ++seat)
            game.AddPlayer(seat, TControl::Medium, seat);
        game.StartGame();
        bool over = false;
        while (!over && game.HistoryCount() < 300) {
            std::optional<TMove> m;
            if (Random(3) == 0) {
                TMoves list;
                game.Seat(game.CurrentSeat())->GenerateAllMovesInto(list);
                if (list.Count() > 0)
                    m = list.Items(Random(list.Count()));
            } else {
                m = game.ComputeComputerMove();
            }
            over = !m || game.HandleClick(m->From->X, m->From->Y) != ClickSelected ||
                   game.HandleClick(m->To->X, m->To->Y) == ClickWon;
        }
        if (game.HistoryCount() == 300)
            return table;
    }
}

// What the course window does on the window thread at every look: the game copied under its
// lock and taken back to its start, compared with the last one.
void BM_CourseGameOf300Moves(benchmark::State& state) {
    const auto table = LongGame();
    const TCourseGame last = CourseGameOf(*table->Game);
    for (auto _ : state) {
        const TCourseGame now = CourseGameOf(*table->Game);
        benchmark::DoNotOptimize(now == last);
    }
}
BENCHMARK(BM_CourseGameOf300Moves)->Unit(benchmark::kMicrosecond);

void BM_CourseOf300Moves(benchmark::State& state) {
    TCourseGame game = CourseGameOf(*LongGame()->Game);
    game.Control.fill(TControl::Person);
    int64_t missed = 0;
    for (auto _ : state) {
        const TCourse course = ComputeCourse(game);
        missed = 0;
        for (const TCourseRow& row : course.Rows)
            missed += row.Missed ? 1 : 0;
        benchmark::DoNotOptimize(course.Rows.data());
    }
    state.counters["moves"] = static_cast<double>(game.Moves.size());
    state.counters["missed"] = static_cast<double>(missed);
}
BENCHMARK(BM_CourseOf300Moves)->Unit(benchmark::kMillisecond);

} // namespace
