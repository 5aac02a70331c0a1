// One full frame of the board view as the 50 ms timer draws it at its busiest: the background,
// 60 piece sprites (one selected per seat), 121 target markers, 350 firework particles and
// the transfer to the window's painter; and the same with the last move shown and a piece
// travelling. Target: at most 1 ms each.

#include "ai/Random.h"
#include "view/GameIntf.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

bool IsHole(int x, int y) {
    return (x + y) % 2 == 0 &&
           ((y <= 4 && std::abs(x) <= y + 8) || (y >= -4 && std::abs(x) <= 8 - y));
}

std::unique_ptr<orv::TBoardIntf> BusyView() {
    auto view = std::make_unique<orv::TBoardIntf>(nullptr, ORVANTA_GRAPHICS_DIR);
    view->PitchX = 22;
    view->PitchY = 30;
    view->Tolerance = 13;
    int seat = 1;
    int placed = 0;
    for (int y = -8; y <= 8; ++y)
        for (int x = -12; x <= 12; ++x) {
            if (!IsHole(x, y))
                continue;
            if (seat <= 6) {
                view->AddPieceSprite(x, y, seat, seat);
                if (++placed == 10) {
                    view->HighlightPiece(seat, x, y);
                    ++seat;
                    placed = 0;
                }
            }
            view->AddTargetMarker(1 + (x + 12) % 6, x, y);
        }
    view->ShowWinner(4);
    orv::Randomize(1);
    for (int i = 0; i < 5; ++i)
        view->LaunchFirework();
    for (int i = 0; i < 10; ++i)
        view->AdvanceFireworks();
    return view;
}

void BM_RenderFullFrame(benchmark::State& state) {
    const auto view = BusyView();
    QImage window(view->FrameWidth(), view->FrameHeight(), QImage::Format_RGB32);
    QPainter painter(&window);
    int particles = 0;
    for (const orv::TFirework& f : view->Fireworks)
        particles += f.ActiveCount;
    for (auto _ : state) {
        view->RenderFrame(painter);
        benchmark::ClobberMemory();
    }
    // A stable signature of what was drawn: changes when the frame's content changes.
    uint64_t sum = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            sum = sum * 31 + (window.pixel(x, y) & 0xffffffu);
    state.counters["particles"] = particles;
    state.counters["signature"] = static_cast<double>(sum % 1000000007u);
}
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMicrosecond);

// The busiest frame with both options of showing moves on: the frame above, plus a last move
// that is a chain of 12 jumps with its trail, and a piece travelling half way along it.
void BM_RenderFrameWithTravelAndLastMove(benchmark::State& state) {
    const auto view = BusyView();
    orv::TShownMove chain{1, 1, {}};
    for (int i = 0; i <= 12; ++i) // a zig-zag of jumps across the middle of the board
        chain.Way.Add(-8 + 2 * i, i % 2 == 0 ? -2 : 0);
    const auto start = orv::TViewClock::time_point(std::chrono::seconds(1));
    view->Clock = [start] { return start; };
    view->SetMoveDisplay(true, true);
    view->MovePlayed(chain, 1300);
    view->Clock = [start] { return start + std::chrono::milliseconds(300); };
    QImage window(view->FrameWidth(), view->FrameHeight(), QImage::Format_RGB32);
    QPainter painter(&window);
    for (auto _ : state) {
        view->RenderFrame(painter);
        benchmark::ClobberMemory();
    }
    if (!view->IsAnimating())
        state.SkipWithError("the piece should still be travelling");
    uint64_t sum = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            sum = sum * 31 + (window.pixel(x, y) & 0xffffffu);
    state.counters["hops"] = chain.Way.Count - 1;
    state.counters["signature"] = static_cast<double>(sum % 1000000007u);
}
BENCHMARK(BM_RenderFrameWithTravelAndLastMove)->Unit(benchmark::kMicrosecond);

} // namespace
