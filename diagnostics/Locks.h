#pragma once
// Locks that Clang's thread-safety analysis can follow. The members a lock guards are marked
// ORV_GUARDED_BY(lock), the functions that expect it held ORV_REQUIRES(lock); a Clang build with
// -Wthread-safety (./test.sh) then refuses to read or change guarded state without its lock.
// Under GCC every macro is empty and the types are the standard ones in a thin wrapper.
//
// TMutex and TRecursiveMutex wrap std::mutex and std::recursive_mutex; TLock holds one for a
// scope (like std::lock_guard); TUniqueLock can also be released and taken again and waits on a
// std::condition_variable_any (like std::unique_lock).

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define ORV_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ORV_THREAD_ANNOTATION(x)
#endif

#define ORV_CAPABILITY(x) ORV_THREAD_ANNOTATION(capability(x))
#define ORV_SCOPED_CAPABILITY ORV_THREAD_ANNOTATION(scoped_lockable)
#define ORV_GUARDED_BY(x) ORV_THREAD_ANNOTATION(guarded_by(x))
#define ORV_PT_GUARDED_BY(x) ORV_THREAD_ANNOTATION(pt_guarded_by(x))
#define ORV_REQUIRES(...) ORV_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ORV_ACQUIRE(...) ORV_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ORV_RELEASE(...) ORV_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ORV_TRY_ACQUIRE(...) ORV_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define ORV_EXCLUDES(...) ORV_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ORV_ASSERT_CAPABILITY(x) ORV_THREAD_ANNOTATION(assert_capability(x))
#define ORV_RETURN_CAPABILITY(x) ORV_THREAD_ANNOTATION(lock_returned(x))
#define ORV_NO_THREAD_SAFETY_ANALYSIS ORV_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace orv {

template <class Native> class ORV_CAPABILITY("mutex") TBasicMutex {
public:
    TBasicMutex() = default;
    TBasicMutex(const TBasicMutex&) = delete;
    TBasicMutex& operator=(const TBasicMutex&) = delete;

    void lock() ORV_ACQUIRE() { Native_.lock(); }
    void unlock() ORV_RELEASE() { Native_.unlock(); }
    bool try_lock() ORV_TRY_ACQUIRE(true) { return Native_.try_lock(); }

    // Tells the analysis that the caller holds the lock where it cannot see so (a callback
    // made under a lock taken by the caller's caller); no effect at run time.
    void AssertHeld() const ORV_ASSERT_CAPABILITY(this) {}

private:
    Native Native_;
};

using TMutex = TBasicMutex<std::mutex>;
using TRecursiveMutex = TBasicMutex<std::recursive_mutex>;

template <class Mutex> class ORV_SCOPED_CAPABILITY TLock {
public:
    explicit TLock(Mutex& m) ORV_ACQUIRE(m) : M_(m) { M_.lock(); }
    ~TLock() ORV_RELEASE() { M_.unlock(); }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

private:
    Mutex& M_;
};

template <class Mutex> class ORV_SCOPED_CAPABILITY TUniqueLock {
public:
    explicit TUniqueLock(Mutex& m) ORV_ACQUIRE(m) : M_(m) { lock(); }
    ~TUniqueLock() ORV_RELEASE() {
        if (Held_)
            M_.unlock();
    }
    TUniqueLock(const TUniqueLock&) = delete;
    TUniqueLock& operator=(const TUniqueLock&) = delete;

    void lock() ORV_ACQUIRE() {
        M_.lock();
        Held_ = true;
    }
    void unlock() ORV_RELEASE() {
        Held_ = false;
        M_.unlock();
    }

private:
    Mutex& M_;
    bool Held_ = false;
};

// A condition variable for TUniqueLock<TMutex>; wait() releases and takes the lock again.
using TCondition = std::condition_variable_any;

} // namespace orv
