#include "game/Replay.h"

#include "game/BoardState.h"

#include <cassert>
#include <utility>

namespace orv {

namespace {

constexpr std::size_t Cell(int32_t x, int32_t y) {
    return static_cast<std::size_t>((y + 8) * 25 + (x + 12));
}

struct TSquare {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TSquare&) const = default;
};

// Where the pieces of a game stood before its first move, slot by slot, and who made that move.
struct TStart {
    std::array<std::array<TSquare, 11>, 7> Pieces{}; // [seat][slot 1..10]
    int32_t FirstMover = 0;                          // 0: no move was played
};

// Takes the game's History back on coordinates alone, newest move first. Each move's mover is
// the owner of the piece on its To hole, so moves read from a file (Value 0) need no seat.
TStart StartOf(const TGame& game) {
    const TGame::TLocked source(game);
    TStart start;
    std::array<std::pair<int8_t, int8_t>, 17 * 25> owner{}; // (seat, slot) on each hole
    for (int32_t n = 1; n <= 6; ++n) {
        const TPlayer* p = source.Seat(n);
        if (p == nullptr)
            continue;
        for (int k = 1; k <= 10; ++k) {
            const TNode* node = p->PieceAt(k)->Node;
            start.Pieces[static_cast<std::size_t>(n)][static_cast<std::size_t>(k)] = {node->X,
                                                                                      node->Y};
            owner[Cell(node->X, node->Y)] = {static_cast<int8_t>(n), static_cast<int8_t>(k)};
        }
    }
    for (int i = source.History().Count() - 1; i >= 0; --i) {
        const TMove& m = source.History().Items(i);
        const auto [seat, slot] = owner[Cell(m.To->X, m.To->Y)];
        assert(seat != 0 && owner[Cell(m.From->X, m.From->Y)].first == 0);
        owner[Cell(m.From->X, m.From->Y)] = {seat, slot};
        owner[Cell(m.To->X, m.To->Y)] = {0, 0};
        start.Pieces[static_cast<std::size_t>(seat)][static_cast<std::size_t>(slot)] = {m.From->X,
                                                                                        m.From->Y};
        start.FirstMover = seat;
    }
    return start;
}

} // namespace

TReplay::TReplay(const TGame& source) : Source_(source) {
    // The last entry of Undone is the game's first move; each keeps its mover in Value.
    const TMoves played = source.HistoryCopy();
    const TLock<TRecursiveMutex> state(StateLockRef());
    for (int i = played.Count() - 1; i >= 0; --i) {
        const TMove& m = played.Items(i);
        Undone().Add(
            TMove(Board().NodeAt(m.From->X, m.From->Y), Board().NodeAt(m.To->X, m.To->Y), m.Value));
    }
}

void TReplay::SetUpReplaySeats() {
    // Where the source's game began. Replaying a game from home points it did not start on
    // would move pieces that are not there.
    const TStart start = StartOf(Source_);

    // Every seat of the source as a person's seat with its own skin: from its home point as
    // in a new game, or else on the squares where it began.
    TBoard homeBoard;
    for (int32_t n = 1; n <= 6; ++n) {
        if (Source_.Seat(n) == nullptr)
            continue;
        const auto& pieces = start.Pieces[static_cast<std::size_t>(n)];
        TPlayer home(homeBoard, n);
        home.PlaceStartPieces();
        bool atHome = true;
        for (int k = 1; k <= 10; ++k)
            atHome = atHome && pieces[static_cast<std::size_t>(k)] ==
                                   TSquare{home.PieceAt(k)->Node->X, home.PieceAt(k)->Node->Y};
        if (atHome) {
            AddPlayer(n, TControl::Person, n);
            continue;
        }
        std::array<TSavedSquare, 10> squares{};
        for (int k = 1; k <= 10; ++k) {
            const TSquare& s = pieces[static_cast<std::size_t>(k)];
            squares[static_cast<std::size_t>(k - 1)] = {s.X, s.Y};
        }
        const TLock<TRecursiveMutex> state(StateLockRef());
        PlaceSeat(n, TControl::Person, n, squares);
    }

    // The first turn goes to the seat that made the first move: the lowest seat in a game
    // begun with StartGame, so CurrentSeat stays 0 then.
    if (start.FirstMover != 0 && start.FirstMover != NextSeat(PresentSeats(), 0)) {
        const TLock<TRecursiveMutex> state(StateLockRef());
        SetSeatToMove(PreviousSeat(PresentSeats(), start.FirstMover));
    }
    StartGame();
}

int32_t TReplay::NextTurn() {
    const int32_t seat = TGame::NextTurn();
    if (View() != nullptr)
        View()->SetInputEnabled(false);
    return seat;
}

bool TReplay::StepForward() {
    bool stepped = false;
    if (UndoneCount() > 0) {
        RedoOne();
        ++Position_;
        stepped = true;
    }
    ShowSeatToMove();
    return stepped;
}

bool TReplay::StepBack() {
    bool stepped = false;
    if (HistoryCount() > 0) {
        UndoOne();
        --Position_;
        stepped = true;
    }
    ShowSeatToMove();
    return stepped;
}

void TReplay::GoToPosition(int32_t target) {
    while (Position_ < target && UndoneCount() > 0) {
        RedoOne();
        ++Position_;
    }
    while (Position_ > target && HistoryCount() > 0) {
        UndoOne();
        --Position_;
    }
    ShowSeatToMove();
}

void TReplay::ShowSeatToMove() {
    const TLock<TRecursiveMutex> state(StateLockRef());
    if (View() != nullptr)
        View()->SetCurrentSeat(CurrentSeat());
}

std::vector<TReplayRow> TReplay::ReplayRows(int32_t labelHeight) const {
    const TLocked game(*this);
    const TMoves& history = game.History();
    const TMoves& undone = game.Undone();
    const int applied = history.Count();
    const int n = applied + undone.Count();
    std::vector<TReplayRow> rows;
    rows.reserve(static_cast<std::size_t>(n) + 1);
    rows.push_back({"Začátek hry", -1, 3, 0, {}, {}});
    for (int j = 0; j < n; ++j) {
        // Game order: the applied moves, then the undone ones from the last entry back.
        const TMove& m =
            j < applied ? history.Items(j) : undone.Items(undone.Count() - 1 - (j - applied));
        TReplayRow row;
        row.Text = "(" + std::to_string(m.From->X) + "," + std::to_string(m.From->Y) + ") --> (" +
                   std::to_string(m.To->X) + "," + std::to_string(m.To->Y) + ")";
        row.Tag = j;
        row.From = {m.From->X, m.From->Y};
        row.To = {m.To->X, m.To->Y};
        row.Top = (j + 1) * (labelHeight + 3) + 3;
        row.Colour = View() != nullptr ? View()->SeatColour(m.Value) : 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace orv
