#pragma once
// The recovery copy of the played game, so that a game outlives the end of the desktop session,
// a kill and a crash.
//
// After every change of the position the controller hands a copy of the game to Keep (any
// thread, under the controller's StateLock); a writer thread of the keeper's own puts the newest
// copy into this instance's file with the save's atomic write (WriteSavedGame), so neither the
// window nor a computer's worker waits for the disk. A copy handed over while another is being
// written replaces the one waiting; only the newest is ever written.
//
// Every running instance has a file of its own, "recovery-<pid>-<start>.sav" in the folder, and
// holds a lock (flock) on "recovery-<pid>-<start>.lock" for as long as it runs. The kernel lets go
// of the lock however the process ends, so at the next start the copies of instances that no
// longer run are told from those of running ones (FindLeftover); two instances never write the
// same file.
//
// The writer takes no lock of the controller, so Keep, Flush and Discard may be called under
// StateLock (the order of the locks: game/Game.h). No Qt here.

#include "diagnostics/Locks.h"
#include "game/SaveFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace orv {

// What the controller tells the keeper (game/Game.h).
class IRecoveryKeeper {
public:
    virtual ~IRecoveryKeeper() = default;
    // The game as it stands now, unfinished.
    virtual void Keep(TSavedGame game) = 0;
    // The game has ended (won) or been left: no copy of it is kept.
    virtual void Discard() = 0;
};

class TRecovery final : public IRecoveryKeeper {
public:
    // `folder` ends in '/' and exists. Takes this instance's lock at once; throws EInOutError when
    // the lock file cannot be made.
    explicit TRecovery(std::string folder);
    // Finishes the write under way and the one waiting, then stops the writer. The file stays.
    ~TRecovery() override;
    TRecovery(const TRecovery&) = delete;
    TRecovery& operator=(const TRecovery&) = delete;

    void Keep(TSavedGame game) override;
    // Waits until a pending copy has been written and removes the file. Any thread.
    void Discard() override;
    // Returns once the newest copy handed over is on the disk (or its write has failed).
    void Flush();

    const std::string& FileName() const { return File_; }
    // The failure of the last write (its Czech text), empty after a write that worked. Writing
    // goes on with the next copy: a full disk may have room again by then.
    std::string LastError() const;
    // Called in the writer thread after every write that worked (a benchmark and the tests
    // watch the copies through it); set before the first Keep.
    std::function<void(const TSavedGame&)> Written;
    // Called in the writer thread, without the keeper's lock, when the copies stop being
    // written (the failure's text: the first write that fails, or the first after one that
    // worked) and when they are written again (an empty text); set before the first Keep.
    std::function<void(const std::string& error)> HealthChanged;

private:
    void Run();

    std::string Folder_;
    std::string File_;
    std::string LockFile_;
    int LockFd_ = -1;
    mutable TMutex Mutex_;
    TCondition Changed_;
    std::optional<TSavedGame> Pending_ ORV_GUARDED_BY(Mutex_);
    bool Writing_ ORV_GUARDED_BY(Mutex_) = false;
    bool Stopping_ ORV_GUARDED_BY(Mutex_) = false;
    std::string LastError_ ORV_GUARDED_BY(Mutex_);
    std::thread Writer_;
};

// The copy of an instance that no longer runs, claimed: its lock is held for as long as this
// object lives, so that a second start at the same time never offers it as well.
class TLockHold {
public:
    explicit TLockHold(int fd = -1) : Fd_(fd) {}
    ~TLockHold();
    TLockHold(TLockHold&& other) noexcept : Fd_(std::exchange(other.Fd_, -1)) {}
    TLockHold& operator=(TLockHold&& other) noexcept;
    TLockHold(const TLockHold&) = delete;
    TLockHold& operator=(const TLockHold&) = delete;

private:
    int Fd_;
};

struct TLeftover {
    std::string File;
    std::string LockFile;
    TLockHold Claim;
};

// The newest leftover copy in `folder` (by modification time) that no running instance and no
// other start holds, claimed; none if there is none. Older leftovers stay for a later start.
std::optional<TLeftover> FindLeftover(const std::string& folder);
// Removes the copy and its lock file; a file that is gone already is no error. The text of the
// failure when the copy stays (a read-only folder): it is offered again at the next start.
std::string RemoveLeftover(const TLeftover& leftover);

} // namespace orv
