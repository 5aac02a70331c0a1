// What telling a screen reader of one move costs the window thread when no assistive
// technology runs: nothing measurable (Qt switches its accessibility on only for a reader, and
// the offscreen platform has none). With Orca the cost is printed by the program itself under
// ORVANTA_TIMING=1, which the accessibility tests' run shows.

#include "game/Game.h"
#include "ui/access/BoardInput.h"
#include "ui/windows/Main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "a11y_bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// A folder like the one beside the executable, with the built pictures.
class TFolder {
public:
    TFolder() {
        const QString root = Dir.path() + QLatin1Char('/');
        for (const char* sub : {"logs", "save", "help"})
            QDir(root).mkpath(QLatin1String(sub));
        QFile::link(QStringLiteral(ORVANTA_BIN_DIR "/graphics"), root + "graphics");
    }
    QTemporaryDir Dir;
};

// Two people play the first movable piece to its first destination, turn by turn; a won game
// starts afresh.
void PlayOneMove(orv::TMainForm& form) {
    orv::TGame* game = form.Game();
    if (game == nullptr || form.View()->Winner() != 0 || game->HistoryCount() > 200) {
        form.CreateBoardView();
        form.CreateGame();
        form.LinkGameAndView();
        form.Game()->AddPlayer(1, orv::TControl::Person, 1);
        form.Game()->AddPlayer(4, orv::TControl::Person, 4);
        form.StartPlay();
        game = form.Game();
    }
    const orv::TBoardPoint piece = game->MovablePieces().front();
    game->HandleClick(piece.X, piece.Y);
    const auto targets = form.View()->MarkedHoles();
    game->HandleClick(targets.front().X, targets.front().Y);
}

// The window thread's share of a move with no assistive technology running: the report of the
// move and a tick's refresh of the names, which must return at once.
void BM_MoveToldWithoutReader(benchmark::State& state) {
    App();
    const TFolder folder;
    orv::TMainForm form(folder.Dir.path());
    form.show();
    PlayOneMove(form);
    for (auto _ : state) {
        state.PauseTiming();
        PlayOneMove(form);
        QCoreApplication::processEvents(); // the move's frame, and what the window applies
        const orv::TShownMove move = form.View()->Snapshot().LastMove;
        state.ResumeTiming();
        form.BoardInput().MoveMade(move);
        form.BoardInput().Refresh();
        form.BoardInput().SeatShown();
    }
}

} // namespace

BENCHMARK(BM_MoveToldWithoutReader)->Unit(benchmark::kNanosecond);
