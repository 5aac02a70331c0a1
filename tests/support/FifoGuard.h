#pragma once
// A FIFO in a file's place, for the tests that show nothing waits on one. Code that blocks on
// it (an open or a read or write that waits for the other end) would hang the test for good,
// so after `patience` the guard opens the other end again and again until Done(), which
// releases the waiting code; Waited() then says the code under test had waited.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::test {

class TFifoGuard {
public:
    explicit TFifoGuard(std::string path,
                        std::chrono::milliseconds patience = std::chrono::seconds(10))
        : Path_(std::move(path)), Made_(MakeInPlace(Path_)) {
        std::signal(SIGPIPE, SIG_IGN); // a released writer may write into a closed reader
        Guard_ = std::thread([this, patience] { Watch(patience); });
    }
    ~TFifoGuard() {
        Done();
        if (Guard_.joinable())
            Guard_.join();
    }
    TFifoGuard(const TFifoGuard&) = delete;
    TFifoGuard& operator=(const TFifoGuard&) = delete;

    // Whether the FIFO was made.
    bool Made() const { return Made_; }
    // The code under test has returned; true when it did so without waiting on the FIFO.
    bool Done() {
        {
            const std::lock_guard<std::mutex> g(Lock_);
            Finished_ = true;
        }
        Wake_.notify_all();
        return !Waited_.load();
    }
    bool Waited() const { return Waited_.load(); }
    // Whether the FIFO is still a FIFO.
    bool StillThere() const {
        struct stat st {};
        return ::lstat(Path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    // Made aside and renamed over the path, so that a file the code under test keeps writing
    // is replaced in one step: a remove followed by mkfifo loses to a writer that recreates
    // the file in between.
    static bool MakeInPlace(const std::string& path) {
        const std::string aside = path + ".fifo";
        if (::mkfifo(aside.c_str(), 0600) != 0)
            return false;
        if (::rename(aside.c_str(), path.c_str()) == 0)
            return true;
        ::unlink(aside.c_str());
        return false;
    }

    void Watch(std::chrono::milliseconds patience) {
        std::unique_lock<std::mutex> g(Lock_);
        if (Wake_.wait_for(g, patience, [this] { return Finished_; }))
            return;
        Waited_.store(true);
        // A reader that drains, and writers that come and go: whoever waits is let through.
        const int reader = ::open(Path_.c_str(), O_RDONLY | O_NONBLOCK);
        char buffer[4096];
        while (!Wake_.wait_for(g, std::chrono::milliseconds(50), [this] { return Finished_; })) {
            if (reader >= 0)
                while (::read(reader, buffer, sizeof buffer) > 0) {
                }
            const int writer = ::open(Path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        if (reader >= 0)
            ::close(reader);
    }

    std::string Path_;
    bool Made_;
    std::mutex Lock_;
    std::condition_variable Wake_;
    bool Finished_ = false;
    std::atomic<bool> Waited_{false};
    std::thread Guard_;
};

} // namespace orv::test
