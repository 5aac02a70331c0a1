#pragma once
// A full disk for one test: the process's file-size limit, lowered while the object lives.

#include <csignal>
#include <sys/resource.h>

namespace orv::test {

// A write beyond `bytes` fails (EFBIG) instead of raising SIGXFSZ; the limit and the signal's
// handling are restored on every path, a throwing call under test included.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &Old_) != 0)
            return;
        Saved_ = true;
        OldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = Old_;
        tight.rlim_cur = bytes;
        Active_ = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~TFileSizeLimit() {
        if (!Saved_)
            return;
        ::setrlimit(RLIMIT_FSIZE, &Old_);
        std::signal(SIGXFSZ, OldSignal_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    // Whether the limit is in force; a test asserts it before it writes.
    bool Active() const { return Active_; }

private:
    rlimit Old_{};
    void (*OldSignal_)(int) = SIG_DFL;
    bool Saved_ = false;
    bool Active_ = false;
};

} // namespace orv::test
