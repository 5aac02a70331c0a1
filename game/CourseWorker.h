#pragma once
// Computes courses (game/Course.h) on a thread of its own, so that the window that shows them
// never waits for the hint's alternatives of a long game. Only the newest request counts: one
// handed over while another is computed replaces any still waiting.
//
// Threads: Request from any thread; `done` runs on the worker's thread, with no lock of the
// worker held, once for each course finished, and must not block on the thread that destroys
// the worker (the window posts it on). The worker touches no game: it gets a copy. The
// destructor drops what waits and returns once the course under way is finished. Its lock
// comes after every lock of the game (game/Game.h) and takes nothing while held.

#include "diagnostics/Locks.h"
#include "game/Course.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace orv {

class TCourseWorker {
public:
    // The course and the number of the request it answers (from 1 on).
    using TDone = std::function<void(std::shared_ptr<const TCourse> course, uint64_t request)>;

    explicit TCourseWorker(TDone done);
    ~TCourseWorker();
    TCourseWorker(const TCourseWorker&) = delete;
    TCourseWorker& operator=(const TCourseWorker&) = delete;

    // Asks for the course of `game`; returns the request's number.
    uint64_t Request(TCourseGame game);

private:
    void Run();

    const TDone Done_;
    TMutex Mutex_;
    TCondition Changed_;
    std::optional<TCourseGame> Pending_ ORV_GUARDED_BY(Mutex_);
    uint64_t Requested_ ORV_GUARDED_BY(Mutex_) = 0;
    bool Stopping_ ORV_GUARDED_BY(Mutex_) = false;
    std::thread Thread_; // last: it starts once everything above is there
};

} // namespace orv
