#pragma once
// The process's threads for the look-ahead: started when a search first asks for them and kept
// until the process ends, so that no search starts threads of its own. A search hands them the
// parts of one job; the calling thread runs a part itself.
//
// Threads: Run may be called from several threads at once (each job's parts then share the
// threads); the threads touch nothing but what the job gives them.

#include "diagnostics/Locks.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace orv {

class TSearchThreads {
public:
    // The one set of the process.
    static TSearchThreads& Process();

    TSearchThreads() = default;
    ~TSearchThreads();
    TSearchThreads(const TSearchThreads&) = delete;
    TSearchThreads& operator=(const TSearchThreads&) = delete;

    // Runs job(0) on the calling thread and job(1) .. job(parts - 1) on the kept threads as
    // they come free, and returns when every part that started has returned. Parts that have
    // not started when job(0) returns are not run at all: the parts must share one supply of
    // work, each taking from it until it is empty, so that any of them alone does it all. An
    // exception of a part reaches the caller (the first one, if several throw).
    void Run(unsigned parts, const std::function<void(unsigned)>& job);

    // The threads kept so far.
    std::size_t Count() const;

private:
    struct TBatch {
        unsigned Running = 0;
        std::exception_ptr Error;
    };
    struct TTask {
        const std::function<void(unsigned)>* Job;
        unsigned Part;
        TBatch* Batch;
    };
    void Serve();
    void Start(std::size_t count);

    mutable TMutex Lock_;
    TCondition Wake_, Done_;
    std::deque<TTask> Queue_ ORV_GUARDED_BY(Lock_);
    bool Quit_ ORV_GUARDED_BY(Lock_) = false;
    std::vector<std::thread> Threads_ ORV_GUARDED_BY(Lock_);
};

} // namespace orv
