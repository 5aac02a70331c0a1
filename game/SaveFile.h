#pragma once
// The file layer of game/: everything that touches the disk for a saved game and the recovery
// copy (game/Recovery.h), with no Qt and no knowledge of the format. game/SaveFormat.h has the
// public face (ReadSavedGame, WriteSavedGame, the state folder, the interrupted saves); their
// definitions are here, in game/SaveFile.cpp:
//   - TBoundedReader: a plain file read without ever waiting, and never beyond a limit;
//   - WriteFileSafely: the whole content written through the file's symbolic links, into a
//     temporary file beside it that is synced and renamed over it, the folder synced; or, where
//     the rename cannot be used, in place (below);
//   - the notes of interrupted in-place writes, and the removal of the temporary files that
//     killed saves left behind.
//
// An in-place write keeps the target's identity (its hard links, a folder that takes no new
// file, a sticky folder that refuses the rename), so it cannot be one step. It goes:
//   1. a complete copy of the old content, synced, beside the target (or in the state folder
//      when the target's folder takes no new file);
//   2. a note, synced, that names the target (by device and inode too), the copy, and the size
//      and checksum of the new content;
//   3. the new content in place, synced;
//   4. the copy and the note removed.
// Killed anywhere in between, the note survives: the next load of any name of that file
// compares the file with the note and the copy and refuses a file that is neither the old nor
// the new content, naming the copy; the next start finds the note and tells where the copy is.
//
// Any thread; the state folder is read under a lock.

#include "game/SaveFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <sys/stat.h>

namespace orv::savefile {

// A plain file opened for reading without blocking and judged by its descriptor, not by its
// name: a pipe or a device would block the open or never end, and some files of the system
// look like plain empty files yet wait for data. Data that is not there at once is refused,
// and no more than `limit` bytes are read, whatever the size said.
class TBoundedReader final : public TByteSource {
public:
    // Throws; called with the size that is over the limit.
    using TTooLarge = void (*)(uint64_t bytes);

    // Throws EInOutError with a Czech message for a file that cannot be opened, a folder or
    // no plain file, and calls `tooLarge` for a file whose size is over `limit`.
    TBoundedReader(const std::string& fileName, uint64_t limit, TTooLarge tooLarge);
    ~TBoundedReader() override;
    TBoundedReader(const TBoundedReader&) = delete;
    TBoundedReader& operator=(const TBoundedReader&) = delete;

    // As TByteSource: EInOutError when the data is not there at once or cannot be read.
    std::size_t Read(unsigned char* into, std::size_t size) override;
    int Fd() const { return Fd_; }
    const struct stat& Stat() const { return Stat_; }
    uint64_t Size() const { return static_cast<uint64_t>(Stat_.st_size); }

private:
    [[noreturn]] void TooLarge(uint64_t bytes) const;

    const std::string Name_;
    int Fd_ = -1;
    struct stat Stat_ {};
    const uint64_t Limit_;
    const TTooLarge TooLarge_;
    uint64_t Total_ = 0;
};

// Writes `bytes` to the file that `fileName` stands for, as WriteSavedGame describes: through
// its links, by a rename or in place, refusing what neither can do. EInOutError (Czech).
void WriteFileSafely(const std::string& fileName, std::span<const unsigned char> bytes);

// Overwrites the plain file `target` (opened as `fd` for reading and writing) with `bytes`
// through a copy and a note as above. `fileName` names the target in messages.
void WriteInPlace(const std::string& fileName, const std::string& target, int fd,
                  std::span<const unsigned char> bytes);

// Throws EInOutError when an interrupted in-place write has left the file open as `fd`
// (`fileName`, with `st` its fstat) torn. A note whose save is found complete, or not begun,
// is removed with its copy.
// `folder` is the folder of the file that the name stands for (through its links).
void RefuseInterrupted(const std::string& fileName, const std::string& folder, int fd,
                       const struct stat& st);

// Removes a note of `target` (its device and inode): a save that replaced the file whole ends
// what an interrupted one left. The copy stays; it is the player's file now.
void ForgetInterrupted(const struct stat& st, const std::string& folder);

// Removes our own temporary files in `folder` that killed saves left: the name pattern of
// CreateTemporary only, plain files older than an hour that no running save holds locked.
void RemoveLeftoverTemporaries(const std::string& folder);

// Whether `name` is one of our temporary files (".orv" + 8 of [a-z0-9] + ".tmp").
bool IsTemporaryName(const std::string& name);

// The test hook's call at `step`, when one is set.
void ReachedStep(TSaveStep step, const std::string& path);

} // namespace orv::savefile
