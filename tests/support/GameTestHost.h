#pragma once
// Test doubles for the controller tests: a host that records what the window would be told, a
// controller that lets a test lay out a position by hand, and a headless table of the two.

#include "game/BoardState.h"
#include "game/Game.h"
#include "game/IViewHost.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv::test {

// Records every host call; safe to call from any thread, never blocks for long.
class TRecordingHost : public IViewHost {
public:
    void CommandsChanged(const TCommandStates& states) override {
        const std::lock_guard<std::mutex> g(Lock);
        Commands.push_back(states);
        Wake.notify_all();
    }
    void SeatChanged(int32_t seat) override {
        const std::lock_guard<std::mutex> g(Lock);
        Seats.push_back(seat);
        Wake.notify_all();
    }
    void GameStalled(int32_t seat) override {
        const std::lock_guard<std::mutex> g(Lock);
        StalledSeat = seat;
        Wake.notify_all();
    }
    void WorkerFailed(const std::string& message) override {
        const std::lock_guard<std::mutex> g(Lock);
        Failures.push_back(message);
        Wake.notify_all();
    }

    // Waits until `done` holds (checked under Lock) or the time is up.
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        std::unique_lock<std::mutex> g(Lock);
        return Wake.wait_for(g, limit, done);
    }

    std::mutex Lock;
    std::condition_variable Wake;
    std::vector<TCommandStates> Commands;
    std::vector<int32_t> Seats;
    int32_t StalledSeat = 0;
    std::vector<std::string> Failures;
};

// The controller with the changes a test makes by hand to lay out a position that no play
// reaches quickly: pieces moved without a move, moves written into the lists. Each is made under
// StateLock; on one thread, before the game starts or between turns.
class TTestGame : public TGame {
public:
    TTestGame() = default;
    // Workers end before this part goes, as for every subclass whose turns start them: a worker
    // calls the controller through its virtual functions.
    ~TTestGame() override { StopWorkers(); }
    TTestGame(const TTestGame&) = delete;
    TTestGame& operator=(const TTestGame&) = delete;

    void RelocatePiece(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
        const TLock<TRecursiveMutex> state(StateLockRef());
        Board().RelocatePiece(Board().NodeAt(fromX, fromY), Board().NodeAt(toX, toY));
    }
    void AddToHistory(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t mover) {
        const TLock<TRecursiveMutex> state(StateLockRef());
        History().Add(TMove(Board().NodeAt(fromX, fromY), Board().NodeAt(toX, toY), mover));
    }
    void DeleteUndone(int index) {
        const TLock<TRecursiveMutex> state(StateLockRef());
        Undone().Delete(index);
    }
};

// A controller linked to a headless view. The controller is released before the view.
struct TTable {
    TRecordingHost Host;
    TBoardState View{&Host};
    std::unique_ptr<TTestGame> Game = std::make_unique<TTestGame>();

    TTable() {
        Game->SetView(&View);
        Game->SetLogEnabled(false);
    }
    ~TTable() { Game.reset(); }
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // Adds the seats (seat number, control type); the skin is the seat number.
    void Seat(std::initializer_list<std::pair<int32_t, uint8_t>> seats) {
        for (const auto& [seat, type] : seats)
            Game->AddPlayer(seat, static_cast<TControl>(type), seat);
    }

    // The sprite of `seat` on (x, y). The view's tables are read from a copy taken under its
    // lock, as drawing does.
    std::optional<TSpriteSlot> SpriteAt(int32_t seat, int32_t x, int32_t y) const {
        const TBoardPicture board = View.Snapshot();
        for (const TSpriteSlot& s : board.Sprites[static_cast<std::size_t>(seat)])
            if (s.Used && s.X == x && s.Y == y)
                return s;
        return std::nullopt;
    }
    int MarkerCount() const {
        int n = 0;
        const TBoardPicture board = View.Snapshot();
        for (const TMarkerSlot& m : board.Markers)
            n += m.Used ? 1 : 0;
        return n;
    }
    int HighlightCount() const {
        int n = 0;
        const TBoardPicture board = View.Snapshot();
        for (const auto& seat : board.Sprites)
            for (const TSpriteSlot& s : seat)
                n += s.Used && s.Look > 6 ? 1 : 0;
        return n;
    }
};

// Plays the computer's move for the seat to move as the worker would, on this thread.
// Returns the second click's result, or 0 when there is no move.
inline int32_t PlayComputerTurnInline(TGame& game) {
    const std::optional<TMove> m = game.ComputeComputerMove();
    if (!m)
        return 0;
    game.HandleClick(m->From->X, m->From->Y);
    return game.HandleClick(m->To->X, m->To->Y);
}

// One move as (from x, from y, to x, to y, mover).
struct TPlayed {
    int32_t FX, FY, TX, TY, Seat;
    bool operator==(const TPlayed&) const = default;
};

inline std::vector<TPlayed> Moves(const TMoves& list) {
    std::vector<TPlayed> out;
    for (const TMove& m : list)
        out.push_back({m.From->X, m.From->Y, m.To->X, m.To->Y, m.Value});
    return out;
}

// Every piece as (seat, slot, x, y), in seat and slot order.
inline std::vector<std::array<int32_t, 4>> Position(const TGame& game) {
    const TGame::TLocked state(game);
    std::vector<std::array<int32_t, 4>> out;
    for (int32_t s = 1; s <= 6; ++s)
        if (const TPlayer* p = state.Seat(s))
            for (int k = 1; k <= 10; ++k)
                out.push_back({s, k, p->PieceAt(k)->Node->X, p->PieceAt(k)->Node->Y});
    return out;
}

// Every sprite of the view, in seat and slot order, as (seat, slot, x, y).
inline std::vector<std::array<int32_t, 4>> Sprites(const TBoardState& view) {
    std::vector<std::array<int32_t, 4>> out;
    const TBoardPicture board = view.Snapshot();
    for (int32_t s = 1; s <= 6; ++s)
        for (int32_t k = 1; k <= 10; ++k)
            if (const TSpriteSlot& slot =
                    board.Sprites[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)];
                slot.Used)
                out.push_back({s, k, slot.X, slot.Y});
    return out;
}

} // namespace orv::test
