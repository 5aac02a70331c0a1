#pragma once
// The worker that plays one computer turn on a thread of its own: it takes the controller's
// TurnLock, asks for the computer's move, clicks the piece, pauses, and clicks the destination.
//
// Threads: the worker never waits on the window thread. Terminate() may be called from any
// thread; it wakes the pause at once and the search looks at the same flag, so a stop takes
// effect within milliseconds. The owner joins the worker (WaitFor) before it frees anything the
// worker uses.

#include "diagnostics/Locks.h"
#include "rules/GameCls.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace orv {

// What a worker needs of the game controller.
class ITurnHost {
public:
    virtual ~ITurnHost() = default;
    // The lock a worker holds for its whole turn (the order of the locks: game/Game.h).
    virtual TRecursiveMutex& TurnLockRef() = 0;
    virtual std::optional<TMove> ComputeComputerMove(const std::atomic<bool>* stop) = 0;
    virtual int32_t HandleClick(int32_t x, int32_t y) = 0;
    // The turn ended in an error; the game cannot go on by itself.
    virtual void WorkerFailed(const std::string& message) = 0;
};

class TAIThread {
public:
    TAIThread(ITurnHost& game, const TPlayer& player, bool logEnabled, int32_t delay);
    ~TAIThread(); // requests a stop and joins
    TAIThread(const TAIThread&) = delete;
    TAIThread& operator=(const TAIThread&) = delete;

    void Start();
    void Terminate();
    bool Terminated() const { return Stop_.load(); }
    // Blocks until the body has ended (never call from the worker itself).
    void WaitFor();
    // The body has ended; WaitFor() then returns at once.
    bool Finished() const { return Finished_.load(); }
    std::thread::id Id() const { return Thread_.get_id(); }

    ITurnHost& Game;
    const int32_t PlayerNumber;
    const bool LogEnabled;
    const int32_t Delay;

private:
    void Execute();
    void Log(const std::string& line) const;

    std::thread Thread_;
    std::atomic<bool> Stop_{false};
    std::atomic<bool> Finished_{false};
    TMutex PauseLock_;
    TCondition PauseWake_;
};

// The tests' handle on the pause: called in the worker with the pause's lock held, after it has
// found no stop and before it waits. None in the program.
using TPauseHook = void (*)();
void SetPauseHookForTesting(TPauseHook hook);

} // namespace orv
