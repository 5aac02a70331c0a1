/*
 * Spreads a job over kept worker threads while the caller works too. Run queues parts 1 and up,
 * does part 0 itself, withdraws what has not started and waits for the rest. Lock_ guards the
 * queue and the batch counters but is released while a job runs.
 */
#include "ai/SearchThreads.h"

#include <algorithm>
#include <system_error>

namespace orv {

TSearchThreads& TSearchThreads::Process() {
    static TSearchThreads threads;
    return threads;
}

TSearchThreads::~TSearchThreads() {
    std::vector<std::thread> threads;
    {
        const TLock<TMutex> guard(Lock_);
        Quit_ = true;
        // Joined from a local list without Lock_, which Serve needs to return.
        threads.swap(Threads_);
    }
    Wake_.notify_all();
    for (std::thread& t : threads)
        t.join();
}

std::size_t TSearchThreads::Count() const {
    const TLock<TMutex> guard(Lock_);
    return Threads_.size();
}

// The count is a total: with two threads kept, Start(3) adds one.
void TSearchThreads::Start(std::size_t count) {
    const TLock<TMutex> guard(Lock_);
    while (Threads_.size() < count && !Quit_) {
        try {
            Threads_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            return; // no further thread: those there are take its share
        }
    }
}

void TSearchThreads::Run(unsigned parts, const std::function<void(unsigned)>& job) {
    if (parts <= 1) {
        job(0);
        return;
    }
    Start(parts - 1);
    TBatch batch;
    {
        const TLock<TMutex> guard(Lock_);
        for (unsigned p = 1; p < parts; ++p)
            Queue_.push_back({&job, p, &batch});
    }
    Wake_.notify_all();
    // Held back until the other parts end, as they still point to this frame's batch.
    std::exception_ptr error;
    try {
        job(0);
    } catch (...) {
        error = std::current_exception();
    }
    TUniqueLock<TMutex> lock(Lock_);
    // The parts not started have nothing left to do.
    std::erase_if(Queue_, [&batch](const TTask& t) { return t.Batch == &batch; });
    while (batch.Running > 0)
        Done_.wait(lock);
    if (!error)
        error = batch.Error;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void TSearchThreads::Serve() {
    TUniqueLock<TMutex> lock(Lock_);
    for (;;) {
        while (!Quit_ && Queue_.empty())
            Wake_.wait(lock);
        if (Quit_)
            return;
        const TTask task = Queue_.front();
        Queue_.pop_front();
        // Counted under the same lock as the pop, so Run finds a part either queued or running.
        ++task.Batch->Running;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*task.Job)(task.Part);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !task.Batch->Error)
            task.Batch->Error = error;
        if (--task.Batch->Running == 0)
            Done_.notify_all();
    }
}

} // namespace orv
