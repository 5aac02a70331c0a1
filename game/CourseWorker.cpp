/*
 * Computes game courses on one background thread, which sleeps until Request leaves a game. A
 * newer request replaces one still waiting; Done_ gets the course on that thread.
 */
#include "game/CourseWorker.h"

#include <exception>
#include <utility>

namespace orv {

TCourseWorker::TCourseWorker(TDone done) : Done_(std::move(done)) {
    // Started in the body, once every member that Run uses is constructed.
    Thread_ = std::thread([this] { Run(); });
}

TCourseWorker::~TCourseWorker() {
    {
        const TLock<TMutex> guard(Mutex_);
        Stopping_ = true;
        Pending_.reset();
    }
    Changed_.notify_all();
    // Waits out a running calculation, whose Done_ call can still come.
    Thread_.join();
}

uint64_t TCourseWorker::Request(TCourseGame game) {
    uint64_t number = 0;
    {
        const TLock<TMutex> guard(Mutex_);
        Pending_ = std::move(game);
        number = ++Requested_;
    }
    Changed_.notify_all();
    return number;
}

void TCourseWorker::Run() {
    TUniqueLock<TMutex> lock(Mutex_);
    for (;;) {
        while (!Pending_ && !Stopping_)
            Changed_.wait(lock);
        if (Stopping_)
            return;
        const TCourseGame game = std::move(*Pending_);
        Pending_.reset();
        // Still under the lock, so it matches the game taken: requests 2 to 4 made during
        // calculation 1 leave just 4.
        const uint64_t number = Requested_;
        lock.unlock();
        std::shared_ptr<const TCourse> course;
        try {
            course = std::make_shared<const TCourse>(ComputeCourse(game));
        } catch (const std::exception&) {
            // A game that does not fit its moves has no course; the last one shown stays.
        }
        if (course)
            Done_(std::move(course), number);
        lock.lock();
    }
}

} // namespace orv
