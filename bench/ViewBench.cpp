// One full frame of the board view as the 50 ms timer draws it at its busiest: the background,
// 60 piece sprites (one selected per seat), 121 target markers, 350 firework particles and
// the transfer to the window's painter; once on an ordinary screen and once on one of device
// pixel ratio 2, composed from the 2x pictures with four times the pixels; and both again with
// the last move shown (a chain of 12 jumps with its trail) and a piece travelling half way
// along it. Target: at most 1 ms each.
//
// The view keeps what it drew of the board and its pieces while only the fireworks or a
// travelling piece move, and draws again only the bands of rows where that changed: the
// "Moved" frames are the busiest frame after a piece has moved, the "Changed" ones after every
// target marker has changed, where nothing drawn before can be used again.

#include "ai/Random.h"
#include "rules/HoleGrid.h"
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

// A marker on every hole, of a skin that changes with the column; `turn` shifts the skins.
void MarkEveryHole(orv::TBoardIntf& view, int turn) {
    for (int y = -8; y <= 8; ++y)
        for (int x = -12; x <= 12; ++x)
            if (IsHole(x, y))
                view.AddTargetMarker(1 + (x + 12 + turn) % 6, x, y);
}

std::unique_ptr<orv::TBoardIntf> BusyView() {
    auto view = std::make_unique<orv::TBoardIntf>(nullptr, ORVANTA_GRAPHICS_DIR);
    view->SetHoleGrid(orv::HoleGrid);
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
        }
    MarkEveryHole(*view, 0);
    view->ShowWinner(4);
    orv::Randomize(1);
    for (int i = 0; i < 5; ++i)
        view->LaunchFirework();
    for (int i = 0; i < 10; ++i)
        view->AdvanceFireworks();
    return view;
}

// Shows a chain of 12 jumps zig-zagging across the middle of the board as the last move, its
// piece half way along it.
void ShowMoves(orv::TBoardIntf& view) {
    orv::TShownMove chain{1, 1, {}};
    for (int i = 0; i <= 12; ++i)
        chain.Way.Add(-8 + 2 * i, i % 2 == 0 ? -2 : 0);
    const auto start = orv::TViewClock::time_point(std::chrono::seconds(1));
    view.SetClock([start] { return start; });
    view.SetMoveDisplay(true, true);
    view.MovePlayed(chain, false, 1300);
    view.SetClock([start] { return start + std::chrono::milliseconds(300); });
}

// Where BusyView has a piece of seat 1 and where none stands.
constexpr int MovedFromX = 0;
constexpr int MovedFromY = -8;
constexpr int MovedToX = 0;
constexpr int MovedToY = 8;

enum class TChange { None, MovedPiece, EveryMarker };

void RenderFullFrame(benchmark::State& state, int ratio, bool moves = false,
                     TChange change = TChange::None) {
    const auto view = BusyView();
    if (moves)
        ShowMoves(*view);
    if (ratio == 2 && !view->HasDoubleSize()) {
        state.SkipWithError("the 2x pictures are missing");
        return;
    }
    QImage window(view->FrameWidth() * ratio, view->FrameHeight() * ratio, QImage::Format_RGB32);
    window.setDevicePixelRatio(ratio);
    QPainter painter(&window);
    int particles = 0;
    for (const orv::TFirework& f : view->Fireworks())
        particles += f.ActiveCount;
    bool changed = false;
    for (auto _ : state) {
        if (change == TChange::MovedPiece) {
            if (changed)
                view->MovePieceSprite(1, MovedToX, MovedToY, MovedFromX, MovedFromY);
            else
                view->MovePieceSprite(1, MovedFromX, MovedFromY, MovedToX, MovedToY);
            changed = !changed;
        } else if (change == TChange::EveryMarker) {
            state.PauseTiming(); // 121 markers placed one by one: not the frame's work
            view->ClearTargetMarkers();
            changed = !changed;
            MarkEveryHole(*view, changed ? 1 : 0);
            state.ResumeTiming();
        }
        view->RenderFrame(painter);
        benchmark::ClobberMemory();
    }
    if (changed) { // the signature of the board as it was set up
        if (change == TChange::MovedPiece) {
            view->MovePieceSprite(1, MovedToX, MovedToY, MovedFromX, MovedFromY);
        } else {
            view->ClearTargetMarkers();
            MarkEveryHole(*view, 0);
        }
        view->RenderFrame(painter);
    }
    // A stable signature of what was drawn: changes when the frame's content changes.
    uint64_t sum = 0;
    for (int y = 0; y < window.height(); ++y)
        for (int x = 0; x < window.width(); ++x)
            sum = sum * 31 + (window.pixel(x, y) & 0xffffffu);
    if (moves && !view->IsAnimating())
        state.SkipWithError("the piece should still be travelling");
    state.counters["particles"] = particles;
    state.counters["signature"] = static_cast<double>(sum % 1000000007u);
}

void BM_RenderFullFrame(benchmark::State& state) {
    RenderFullFrame(state, 1);
}
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderFullFrameAtRatioTwo(benchmark::State& state) {
    RenderFullFrame(state, 2);
}
BENCHMARK(BM_RenderFullFrameAtRatioTwo)->Unit(benchmark::kMicrosecond);

void BM_RenderFrameWithTravelAndLastMove(benchmark::State& state) {
    RenderFullFrame(state, 1, true);
}
BENCHMARK(BM_RenderFrameWithTravelAndLastMove)->Unit(benchmark::kMicrosecond);

void BM_RenderFrameWithTravelAndLastMoveAtRatioTwo(benchmark::State& state) {
    RenderFullFrame(state, 2, true);
}
BENCHMARK(BM_RenderFrameWithTravelAndLastMoveAtRatioTwo)->Unit(benchmark::kMicrosecond);

void BM_RenderMovedFrame(benchmark::State& state) {
    RenderFullFrame(state, 1, false, TChange::MovedPiece);
}
BENCHMARK(BM_RenderMovedFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderMovedFrameAtRatioTwo(benchmark::State& state) {
    RenderFullFrame(state, 2, false, TChange::MovedPiece);
}
BENCHMARK(BM_RenderMovedFrameAtRatioTwo)->Unit(benchmark::kMicrosecond);

void BM_RenderChangedFrame(benchmark::State& state) {
    RenderFullFrame(state, 1, false, TChange::EveryMarker);
}
BENCHMARK(BM_RenderChangedFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderChangedFrameAtRatioTwo(benchmark::State& state) {
    RenderFullFrame(state, 2, false, TChange::EveryMarker);
}
BENCHMARK(BM_RenderChangedFrameAtRatioTwo)->Unit(benchmark::kMicrosecond);

} // namespace
