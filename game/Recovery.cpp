#include "game/Recovery.h"

#include "diagnostics/InOutError.h"
#include "diagnostics/SystemError.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

namespace orv {

namespace {

constexpr const char* Prefix = "recovery-";
constexpr const char* CopySuffix = ".sav";
constexpr const char* LockSuffix = ".lock";

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Takes the lock of an instance that has ended (nobody holds it); the descriptor, or -1 while
// another process holds it. A copy whose lock file is gone gets one made, so that it can be
// claimed as well. In a folder that takes no new file (read-only) the lock is taken on what
// can be read: the lock file, or the copy itself where there is none (no instance runs there
// then, as every running one holds its lock file).
int Claim(const std::string& lockFile, const std::string& copyFile) {
    int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
        fd = open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && errno == ENOENT && !copyFile.empty())
            fd = open(copyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

TLockHold::~TLockHold() {
    if (Fd_ >= 0)
        close(Fd_);
}

TLockHold& TLockHold::operator=(TLockHold&& other) noexcept {
    if (this != &other) {
        if (Fd_ >= 0)
            close(Fd_);
        Fd_ = std::exchange(other.Fd_, -1);
    }
    return *this;
}

TRecovery::TRecovery(std::string folder) : Folder_(std::move(folder)) {
    const long long started = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
    // A name that no other instance uses: the lock file is made exclusively.
    const std::string base =
        Folder_ + Prefix + std::to_string(getpid()) + "-" + std::to_string(started);
    for (int n = 0;; ++n) {
        const std::string stem = n == 0 ? base : base + "-" + std::to_string(n);
        LockFd_ = open((stem + LockSuffix).c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (LockFd_ >= 0 || errno != EEXIST || n == 100) {
            File_ = stem + CopySuffix;
            LockFile_ = stem + LockSuffix;
            break;
        }
    }
    if (LockFd_ < 0 || flock(LockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (LockFd_ >= 0)
            close(LockFd_);
        throw EInOutError(LockFile_ + ": " + SystemErrorText(error));
    }
    Writer_ = std::thread([this] { Run(); });
}

TRecovery::~TRecovery() {
    {
        const TLock<TMutex> guard(Mutex_);
        Stopping_ = true;
    }
    Changed_.notify_all();
    Writer_.join();
    // The lock file goes first: a copy without one is an ended instance's all the same.
    unlink(LockFile_.c_str());
    close(LockFd_);
}

void TRecovery::Keep(TSavedGame game) {
    {
        const TLock<TMutex> guard(Mutex_);
        Pending_ = std::move(game);
    }
    Changed_.notify_all();
}

void TRecovery::Discard() {
    TUniqueLock<TMutex> lock(Mutex_);
    Pending_.reset();
    // A loop rather than a waiting predicate: the analysis sees the lock held here, not in a
    // lambda.
    while (Writing_)
        Changed_.wait(lock);
    unlink(File_.c_str());
}

void TRecovery::Flush() {
    TUniqueLock<TMutex> lock(Mutex_);
    while (Pending_ || Writing_)
        Changed_.wait(lock);
}

std::string TRecovery::LastError() const {
    const TLock<TMutex> guard(Mutex_);
    return LastError_;
}

void TRecovery::Run() {
    TUniqueLock<TMutex> lock(Mutex_);
    for (;;) {
        while (!Pending_ && !Stopping_)
            Changed_.wait(lock);
        if (!Pending_)
            return; // stopping, and everything handed over is written
        const TSavedGame game = std::move(*Pending_);
        Pending_.reset();
        Writing_ = true;
        lock.unlock();
        std::string error;
        try {
            WriteSavedGame(File_, game);
            if (Written)
                Written(game);
        } catch (const std::exception& e) {
            error = ExceptionText(e);
            if (error.empty())
                error = InternalErrorText();
        }
        lock.lock();
        Writing_ = false;
        const bool changed = error.empty() != LastError_.empty();
        LastError_ = error;
        Changed_.notify_all();
        if (changed && HealthChanged) {
            lock.unlock();
            HealthChanged(error);
            lock.lock();
        }
    }
}

std::optional<TLeftover> FindLeftover(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (dir == nullptr)
        return std::nullopt;
    std::optional<TLeftover> newest;
    timespec newestTime{};
    std::vector<std::string> staleLocks;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name.rfind(Prefix, 0) != 0)
            continue;
        if (EndsWith(name, LockSuffix)) {
            // An ended instance that left no copy.
            const std::string stem = name.substr(0, name.size() - std::string(LockSuffix).size());
            // Only an old one: a starting instance makes its lock file a moment before it
            // locks it.
            struct stat copy {};
            struct stat lock {};
            if (lstat((folder + stem + CopySuffix).c_str(), &copy) != 0 &&
                lstat((folder + name).c_str(), &lock) == 0 &&
                lock.st_mtim.tv_sec + 60 < time(nullptr)) {
                if (const int fd = Claim(folder + name, std::string()); fd >= 0) {
                    staleLocks.push_back(folder + name);
                    close(fd);
                }
            }
            continue;
        }
        if (!EndsWith(name, CopySuffix))
            continue;
        const std::string stem = name.substr(0, name.size() - std::string(CopySuffix).size());
        TLeftover found{folder + name, folder + stem + LockSuffix, TLockHold()};
        struct stat info {};
        if (lstat(found.File.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const timespec t = info.st_mtim;
        if (newest && (t.tv_sec < newestTime.tv_sec ||
                       (t.tv_sec == newestTime.tv_sec && t.tv_nsec <= newestTime.tv_nsec)))
            continue;
        const int fd = Claim(found.LockFile, found.File);
        if (fd < 0)
            continue;                // its instance runs, or another start has it
        found.Claim = TLockHold(fd); // an older one claimed before is let go
        newest = std::move(found);
        newestTime = t;
    }
    for (const std::string& lock : staleLocks)
        unlink(lock.c_str());
    return newest;
}

std::string RemoveLeftover(const TLeftover& leftover) {
    std::string error;
    if (unlink(leftover.File.c_str()) != 0 && errno != ENOENT)
        error = FileErrorText(leftover.File, errno);
    unlink(leftover.LockFile.c_str());
    return error;
}

} // namespace orv
