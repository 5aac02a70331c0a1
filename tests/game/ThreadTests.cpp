// Computer turns on worker threads: the worker's course and stop, chains of computer turns
// compared with the same games played on one thread, and releases at random moments.

#include "tests/support/FifoGuard.h"
#include "tests/support/GameTestHost.h"
#include "tests/support/LogFolder.h"

#include "ai/AIThread.h"
#include "ai/Random.h"
#include "diagnostics/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

using TClock = std::chrono::steady_clock;

// A host that hands out one fixed move and records what the worker does.
class TFakeHost : public ITurnHost {
public:
    TFakeHost() : From(Board.NodeAt(1, -5)), To(Board.NodeAt(2, -4)) {}

    TRecursiveMutex& TurnLockRef() override {
        LockAsked = true; // the worker takes it next
        return Lock;
    }
    std::optional<TMove> ComputeComputerMove(const std::atomic<bool>* stop) override {
        Record("search", LockHeldElsewhere());
        if (SearchFails)
            throw std::runtime_error("search failed");
        if (SearchUntilStopped) {
            while (!stop->load())
                std::this_thread::sleep_for(1ms);
            return std::nullopt;
        }
        return TMove(From, To, 0);
    }
    int32_t HandleClick(int32_t x, int32_t y) override {
        Record("click " + std::to_string(x) + "," + std::to_string(y), LockHeldElsewhere());
        ++Clicks;
        return Clicks == 1 ? ClickSelected : 3;
    }
    void WorkerFailed(const std::string& message) override { Record("failed " + message, true); }

    // The lock as seen from a third thread: the worker holds it for its whole turn.
    bool LockHeldElsewhere() {
        bool held = false;
        std::thread probe([&] {
            held = !Lock.try_lock();
            if (!held)
                Lock.unlock();
        });
        probe.join();
        return held;
    }
    void Record(const std::string& what, bool locked) {
        const std::lock_guard<std::mutex> g(CallsLock);
        Calls.push_back(what);
        AllLocked = AllLocked && locked;
    }
    std::vector<std::string> TakeCalls() {
        const std::lock_guard<std::mutex> g(CallsLock);
        return Calls;
    }

    TBoard Board;
    TNode* From;
    TNode* To;
    TPlayer Player{Board, 2};
    TRecursiveMutex Lock;
    std::atomic<bool> LockAsked{false};
    std::atomic<bool> SearchUntilStopped{false};
    std::atomic<bool> SearchFails{false};
    std::atomic<int> Clicks{0};
    std::mutex CallsLock;
    std::vector<std::string> Calls;
    bool AllLocked = true;
};

bool GameOver(TRecordingHost& host) {
    return host.StalledSeat != 0 ||
           (!host.Commands.empty() && host.Commands.back()[TCommand::Replay]);
}

struct TSeatCase {
    std::vector<std::pair<int32_t, uint8_t>> Seats;
};

// The same game on one thread: the reference for the workers.
struct TOutcome {
    std::vector<std::array<int32_t, 4>> Pieces;
    std::vector<TPlayed> History;
    int32_t Winner;
};

TOutcome PlayInline(const TSeatCase& c, uint64_t seed) {
    Randomize(seed);
    TTable t;
    t.Game->SetWorkersEnabled(false);
    for (const auto& [s, type] : c.Seats)
        t.Game->AddPlayer(s, static_cast<TControl>(type), s);
    t.Game->StartGame();
    for (int n = 0; n < 2000 && t.Game->IsAcceptingInput(); ++n)
        PlayComputerTurnInline(*t.Game);
    return {Position(*t.Game), Moves(t.Game->HistoryCopy()), t.View.Winner()};
}

} // namespace

TEST(Worker, PlaysTheTurnAsTwoClicksUnderTheTurnLock) {
    TLogFolder logs;
    ResetLogFiles();
    TFakeHost host;
    {
        TAIThread worker(host, host.Player, true, 0);
        worker.Start();
        worker.WaitFor();
        EXPECT_TRUE(worker.Finished());
    }
    EXPECT_EQ(host.TakeCalls(), (std::vector<std::string>{"search", "click 1,-5", "click 2,-4"}));
    EXPECT_TRUE(host.AllLocked);
    EXPECT_FALSE(host.LockHeldElsewhere());
    EXPECT_EQ(logs.Lines("thrd.log"),
              (std::vector<std::string>{
                  "Thread (hrac 2) - start, zacatek kriticke sekce - vola minimax",
                  "Thread (hrac 2) - vybira figurku na (1,-5)",
                  "Thread (hrac 2) - ceka...",
                  "Thread (hrac 2) - tahne na (2,-4)",
                  "Thread (hrac 2) - vysledek tahu: 3; konec threadu, konec kriticke sekce",
              }));
    EXPECT_EQ(logs.Lines("all.log"), logs.Lines("thrd.log"));
}

TEST(Worker, AStopMakesNoFurtherClick) {
    // During the pause, during the search, and while waiting for the previous worker's lock.
    enum TWhen { Pause, Search, Lock };
    for (TWhen when : {Pause, Search, Lock}) {
        TFakeHost host;
        host.SearchUntilStopped = when == Search;
        std::unique_lock<TRecursiveMutex> previous(host.Lock, std::defer_lock);
        if (when == Lock)
            previous.lock();
        TAIThread worker(host, host.Player, false, 60'000);
        worker.Start();
        // The stop comes once the worker is where the case says, however slow the machine.
        const auto reached = [&] {
            switch (when) {
            case Pause:
                return host.Clicks == 1;
            case Search:
                return !host.TakeCalls().empty();
            case Lock:
                return host.LockAsked.load();
            }
            return false;
        };
        ASSERT_TRUE([&] {
            for (auto end = TClock::now() + 30s; TClock::now() < end;
                 std::this_thread::sleep_for(1ms))
                if (reached())
                    return true;
            return false;
        }()) << when;
        const auto t0 = TClock::now();
        worker.Terminate();
        if (previous.owns_lock())
            previous.unlock();
        worker.WaitFor();
        // A hang guard only: the stop wakes the pause at once.
        EXPECT_LT(TClock::now() - t0, 5s) << when;
        EXPECT_LE(host.Clicks, 1) << when;
        EXPECT_EQ(host.Clicks, when == Pause ? 1 : 0) << when;
        EXPECT_FALSE(host.LockHeldElsewhere()) << when;
    }
}

namespace {

// Holds the worker at its pause, the stop flag just looked at and the wait not begun, until a
// stop has been asked for and has returned; a stop that takes the pause's lock cannot return
// while the worker holds it, so then until a moment later.
struct TPauseHold {
    std::atomic<bool> Reached{false};
    std::atomic<bool> StopAsked{false};
    std::atomic<bool> StopReturned{false};
};
TPauseHold PauseHold;

void HoldThePause() {
    if (PauseHold.Reached.exchange(true))
        return;
    while (!PauseHold.StopAsked)
        std::this_thread::sleep_for(1ms);
    for (const auto end = TClock::now() + 300ms; !PauseHold.StopReturned && TClock::now() < end;)
        std::this_thread::sleep_for(1ms);
}

} // namespace

// Regression: a stop that came between the pause's look at the flag and its wait woke nobody,
// and the worker paused its full time before it ended.
TEST(Worker, AStopAsThePauseBeginsWakesIt) {
    TFakeHost host;
    PauseHold.Reached = PauseHold.StopAsked = PauseHold.StopReturned = false;
    SetPauseHookForTesting(HoldThePause);
    TAIThread worker(host, host.Player, false, 60'000);
    worker.Start();
    const auto waitFor = [](const std::function<bool()>& done, std::chrono::seconds limit) {
        for (const auto end = TClock::now() + limit; TClock::now() < end;
             std::this_thread::sleep_for(1ms))
            if (done())
                return true;
        return false;
    };
    const bool reached = waitFor([] { return PauseHold.Reached.load(); }, 30s);
    SetPauseHookForTesting(nullptr); // the worker is held already
    ASSERT_TRUE(reached);
    PauseHold.StopAsked = true;
    worker.Terminate();
    PauseHold.StopReturned = true;
    // A hang guard only: the stop wakes the pause at once.
    EXPECT_TRUE(waitFor([&] { return worker.Finished(); }, 5s)) << "the stop was lost";
    EXPECT_EQ(host.Clicks, 1);
}

TEST(Worker, AnErrorInTheTurnReleasesTheTurnLockAndIsReported) {
    TFakeHost host;
    host.SearchFails = true;
    {
        TAIThread worker(host, host.Player, false, 0);
        worker.Start();
        worker.WaitFor();
    }
    EXPECT_EQ(host.TakeCalls(), (std::vector<std::string>{"search", "failed search failed"}));
    EXPECT_FALSE(host.LockHeldElsewhere());
}

// Regression: a log that could not be written ended the computer's turn, and the game with it.
TEST(Worker, AFailingLogWriteIsToldOnceAndTheTurnIsPlayed) {
    TLogFailures failures;
    SetLogDir("/nonexistent-orvanta-folder/");
    TFakeHost host;
    {
        TAIThread worker(host, host.Player, true, 0);
        worker.Start();
        worker.WaitFor();
    }
    SetLogDir("");
    EXPECT_EQ(host.TakeCalls(), (std::vector<std::string>{"search", "click 1,-5", "click 2,-4"}));
    const std::vector<std::string> told = failures.Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("thrd.log"), std::string::npos) << told[0];
    EXPECT_FALSE(host.LockHeldElsewhere());
}

TEST(Workers, ComputerGamesEqualTheSameGamesOnOneThread) {
    const std::vector<TSeatCase> cases = {
        {{{1, 1}, {4, 1}}},
        {{{1, 2}, {4, 2}}},
        {{{1, 2}, {4, 1}}},
        {{{1, 1}, {3, 1}, {5, 1}}},
        {{{2, 1}, {3, 1}, {5, 1}, {6, 1}}},
        {{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
    };
    for (std::size_t ci = 0; ci < cases.size(); ++ci) {
        // Look-ahead games play alike whatever the seed: a few suffice.
        const bool deep = cases[ci].Seats[0].second == 2;
        for (uint64_t seed = 1; seed <= (deep ? 2u : 8u); ++seed) {
            const TOutcome expected = PlayInline(cases[ci], seed);
            ASSERT_NE(expected.Winner, 0) << ci << "/" << seed;

            Randomize(seed);
            TTable t;
            t.Game->SetComputerDelay(0);
            for (const auto& [s, type] : cases[ci].Seats)
                t.Game->AddPlayer(s, static_cast<TControl>(type), s);
            t.Game->StartGame();
            ASSERT_TRUE(t.Host.WaitUntil([&] { return GameOver(t.Host); }, 300s))
                << ci << "/" << seed;
            t.Game->StopWorkers(); // the last worker may still be writing its result
            EXPECT_EQ(t.View.Winner(), expected.Winner) << ci << "/" << seed;
            EXPECT_EQ(Moves(t.Game->HistoryCopy()), expected.History) << ci << "/" << seed;
            EXPECT_EQ(Position(*t.Game), expected.Pieces) << ci << "/" << seed;
            // The view followed every move.
            for (const auto& [seat, slot, x, y] : expected.Pieces)
                EXPECT_TRUE(t.SpriteAt(seat, x, y));
        }
    }
}

// Whatever the window thread reads under StateLock (as a save does) is a position of the game:
// the start position with History played, never a trial move of the look-ahead.
TEST(Workers, TheWindowThreadNeverSeesATrialMove) {
    Randomize(4);
    TTable t;
    t.Game->SetComputerDelay(0);
    t.Seat({{1, 2}, {4, 2}});
    t.Game->StartGame();
    int checks = 0;
    while (!t.Host.WaitUntil([&] { return GameOver(t.Host); }, 0ms)) {
        std::vector<std::array<int32_t, 4>> seen;
        std::vector<TPlayed> history;
        {
            const TGame::TLocked game(*t.Game);
            seen = Position(*t.Game);
            history = Moves(game.History());
        }
        TTable replay;
        replay.Seat({{1, 2}, {4, 2}});
        for (const TPlayed& m : history)
            replay.Game->RelocatePiece(m.FX, m.FY, m.TX, m.TY);
        ASSERT_EQ(seen, Position(*replay.Game)) << "after " << history.size() << " moves";
        ++checks;
    }
    EXPECT_GT(checks, 0);
}

TEST(Workers, TheLastMoveAndTheTravelArriveWholeFromTheWorker) {
    // The worker's second click records the last move and sets the piece travelling while the
    // window thread draws and a press lands the piece: every look sees the last move of History.
    Randomize(6);
    TTable t;
    t.Game->SetComputerDelay(2);
    t.View.SetMoveDisplay(true, true);
    t.Seat({{1, 1}, {4, 1}});
    t.Game->StartGame();
    int seen = 0;
    while (!t.Host.WaitUntil([&] { return GameOver(t.Host); }, 0ms)) {
        const TGame::TLocked game(*t.Game);
        const TBoardPicture board = t.View.Snapshot();
        const TMoveWay& way = board.LastMove.Way;
        if (game.History().Count() == 0) {
            EXPECT_EQ(way.Count, 0);
            continue;
        }
        const TMove& last = game.History().Items(game.History().Count() - 1);
        ASSERT_GE(way.Count, 2);
        EXPECT_EQ(way[0], (TBoardPoint{last.From->X, last.From->Y}));
        EXPECT_EQ(way[way.Count - 1], (TBoardPoint{last.To->X, last.To->Y}));
        EXPECT_EQ(board.LastMove.Seat, last.Value);
        if (board.Animation.Active) {
            EXPECT_EQ(board.Animation.Move, board.LastMove);
        }
        if (++seen % 7 == 0)
            t.View.EndAnimation(); // as a press on the board does
    }
    EXPECT_GT(seen, 0);
}

TEST(Workers, ReleaseDuringAComputerTurnStopsAtOnce) {
    // A pause that would last a minute, and a look-ahead of two cycles over six seats that
    // would last far longer (the game's own single cycle ends within some 25 ms at the start on
    // many threads, too soon to be caught running): both end on the stop request, and no
    // second click is made.
    struct TCase {
        const char* Name;
        std::vector<std::pair<int32_t, uint8_t>> Seats;
        int32_t Delay;
    };
    const std::vector<TCase> cases = {
        {"pause", {{1, 1}, {4, 1}}, 60'000},
        {"search", {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}, 60'000},
    };
    for (const TCase& c : cases) {
        TTable t;
        t.Game->SetComputerDelay(c.Delay);
        for (const auto& [s, type] : c.Seats) {
            t.Game->AddPlayer(s, static_cast<TControl>(type), s);
            if (c.Seats.size() > 2)
                t.Game->Seat(s)->SearchDepth = 2;
        }
        t.Game->StartGame();
        if (c.Seats.size() == 2) {
            // Wait for the first click: one piece of seat 1 shown selected.
            for (auto end = TClock::now() + 30s; TClock::now() < end && t.HighlightCount() == 0;)
                std::this_thread::sleep_for(1ms);
            ASSERT_EQ(t.HighlightCount(), 1) << c.Name;
        } else {
            std::this_thread::sleep_for(30ms);
            ASSERT_EQ(t.HighlightCount(), 0) << "the look-ahead is still running";
        }
        const auto sprites = t.View.Snapshot().Sprites;
        const auto t0 = TClock::now();
        t.Game.reset();
        // A hang guard only; the speed of a release is measured in bench/.
        EXPECT_LT(TClock::now() - t0, 5s) << c.Name;
        // No second click reached the view.
        const auto after = t.View.Snapshot().Sprites;
        for (std::size_t s = 0; s < sprites.size(); ++s)
            for (std::size_t k = 0; k < 11; ++k) {
                EXPECT_EQ(after[s][k].X, sprites[s][k].X) << c.Name;
                EXPECT_EQ(after[s][k].Y, sprites[s][k].Y) << c.Name;
            }
    }
}

TEST(Workers, ReleaseAtRandomMomentsNeverHangsOrCrashes) {
    const std::vector<std::vector<std::pair<int32_t, uint8_t>>> seatings = {
        {{1, 1}, {4, 1}},
        {{1, 2}, {4, 2}},
        {{1, 0}, {4, 2}},
        {{1, 1}, {3, 1}, {5, 1}},
        {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}},
    };
    std::mt19937 rng(12345);
    for (int cycle = 0; cycle < 300; ++cycle) {
        const auto& seats = seatings[rng() % seatings.size()];
        TTable t;
        t.Game->SetComputerDelay(static_cast<int32_t>(rng() % 3)); // 0..2 ms
        t.Game->SetLogEnabled(false);
        for (const auto& [s, type] : seats)
            t.Game->AddPlayer(s, static_cast<TControl>(type), s);
        t.Game->StartGame();
        // From at once (during the first search) to a few turns in.
        const auto wait = std::chrono::microseconds(rng() % 4000);
        if (wait.count() > 100)
            std::this_thread::sleep_for(wait);
        if (rng() % 4 == 0)
            t.Game->StopWorkers(); // and again in the destructor
        t.Game.reset();
    }
}

TEST(Workers, WithLoggingOffAWholeGameOpensNoLogFile) {
    TLogFolder logs;
    Randomize(2);
    TTable t;
    t.Game->SetComputerDelay(0);
    t.Seat({{1, 1}, {4, 1}});
    t.Game->StartGame();
    ASSERT_TRUE(t.Host.WaitUntil([&] { return GameOver(t.Host); }));
    t.Game->StopWorkers();
    EXPECT_TRUE(std::filesystem::is_empty(logs.Dir));
}

TEST(Workers, AComputerSeatAfterAPersonStartsFromTheMove) {
    Randomize(6);
    TTable t;
    t.Game->SetComputerDelay(0);
    t.Seat({{1, 0}, {4, 1}});
    EXPECT_EQ(t.Game->StartGame(), 1);
    EXPECT_TRUE(t.View.IsInputEnabled());
    ASSERT_EQ(t.Game->HandleClick(1, -5), ClickSelected);
    ASSERT_EQ(t.Game->HandleClick(2, -4), 4);
    // The computer answers and hands the turn back.
    ASSERT_TRUE(
        t.Host.WaitUntil([&] { return !t.Host.Seats.empty() && t.Host.Seats.back() == 1; }));
    ASSERT_TRUE(t.Host.WaitUntil(
        [&] { return !t.Host.Commands.empty() && t.Host.Commands.back()[TCommand::Undo]; }));
    EXPECT_TRUE(t.Game->IsHumanTurn());
    const TGame::TLocked game(*t.Game);
    ASSERT_EQ(game.History().Count(), 2);
    EXPECT_EQ(game.History().Items(1).Value, 4);
    EXPECT_TRUE(t.View.IsInputEnabled());
}

TEST(Workers, WithLoggingOnAllLogHoldsBothLogsInTheirOrder) {
    TLogFolder logs;
    ResetLogFiles();
    Randomize(8);
    TTable t;
    t.Game->SetComputerDelay(0);
    t.Game->SetLogEnabled(true);
    t.Seat({{1, 1}, {4, 1}});
    t.Game->StartGame();
    ASSERT_TRUE(t.Host.WaitUntil([&] { return GameOver(t.Host); }));
    const int moves = t.Game->HistoryCount();
    t.Game->StopWorkers();

    auto lines = [&](const std::string& name) {
        std::vector<std::string> out;
        std::istringstream in(logs.Text(name));
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    const std::vector<std::string> thrd = lines("thrd.log");
    const std::vector<std::string> game = lines("game.log");
    std::vector<std::string> fromThreads, fromGame;
    for (const std::string& line : lines("all.log"))
        (line.find(" Thread (hrac ") != std::string::npos ? fromThreads : fromGame).push_back(line);
    EXPECT_EQ(fromThreads, thrd); // stamps included
    EXPECT_EQ(fromGame, game);
    EXPECT_EQ(thrd.size(), static_cast<std::size_t>(5 * moves));
    EXPECT_EQ(game.size(), static_cast<std::size_t>(10 * moves)); // S1-S5 and D1-D5
}

TEST(Workers, AFailingLogWriteIsToldOnceAndTheGameGoesOn) {
    TLogFolder logs; // and then no folder at all
    TLogFailures failures;
    std::filesystem::remove_all(logs.Dir);
    TTable t;
    t.Game->SetComputerDelay(0);
    t.Game->SetLogEnabled(true);
    t.Seat({{1, 1}, {4, 1}});
    t.Game->StartGame();
    ASSERT_TRUE(t.Host.WaitUntil([&] { return t.Host.Seats.size() >= 8; }));
    t.Game->StopWorkers();
    EXPECT_TRUE(t.Host.Failures.empty());
    EXPECT_GE(t.Game->HistoryCount(), 6);
    const std::vector<std::string> told = failures.Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("thrd.log"), std::string::npos) << told[0];
    EXPECT_FALSE(std::filesystem::exists(logs.Dir));
}

// A FIFO put in place of a log during a computer game blocked the worker in open(): play
// stopped without a word, and a new game or closing then waited on that worker for good.
TEST(Workers, AFifoInPlaceOfALogNeverStopsTheWorker) {
    for (const char* name : {"game.log", "thrd.log", "all.log"}) {
        SCOPED_TRACE(name);
        TLogFolder logs;
        TLogFailures failures;
        ResetLogFiles();
        TTable t;
        t.Game->SetComputerDelay(0);
        t.Game->SetLogEnabled(true);
        t.Seat({{1, 1}, {4, 1}});
        t.Game->StartGame();
        ASSERT_TRUE(t.Host.WaitUntil([&] { return t.Host.Seats.size() >= 2; }));
        TFifoGuard guard((logs.Dir / name).string());
        ASSERT_TRUE(guard.Made());
        const std::size_t seen = [&] {
            const std::lock_guard<std::mutex> g(t.Host.Lock);
            return t.Host.Seats.size();
        }();
        // Turns go on past the FIFO, well within the guard's patience.
        EXPECT_TRUE(t.Host.WaitUntil([&] { return t.Host.Seats.size() >= seen + 6; }, 5s));
        t.Game->StopWorkers();
        EXPECT_TRUE(guard.Done()) << "a worker waited on the FIFO";
        const std::vector<std::string> told = failures.Messages();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], (logs.Dir / name).string() + ": není to obyčejný soubor");
        EXPECT_TRUE(LoggingSwitchedOff());
        EXPECT_TRUE(guard.StillThere());
    }
}
