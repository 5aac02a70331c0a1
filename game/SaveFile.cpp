#include "game/SaveFile.h"

#include "diagnostics/InOutError.h"
#include "diagnostics/Locks.h"
#include "diagnostics/SystemError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orv {

namespace {

// The folder of the notes and copies of running saves, set at start-up and read by each save.
struct TSaveState {
    TMutex Lock; // held only to read or set Folder; nothing else is taken under it
    std::string Folder ORV_GUARDED_BY(Lock);
};

TSaveState& SaveState() {
    static TSaveState state;
    return state;
}

std::atomic<TSaveStepHook> StepHook{nullptr};

std::string StateFolder() {
    TSaveState& state = SaveState();
    const TLock<TMutex> guard(state.Lock);
    return state.Folder;
}

// Closes a descriptor on every path.
class TFd {
public:
    explicit TFd(int fd = -1) : Fd_(fd) {}
    ~TFd() {
        if (Fd_ >= 0)
            ::close(Fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd& operator=(TFd&& other) noexcept {
        if (this != &other) {
            Close();
            Fd_ = other.Fd_;
            other.Fd_ = -1;
        }
        return *this;
    }
    int Get() const { return Fd_; }
    int Close() {
        const int r = Fd_ >= 0 ? ::close(Fd_) : 0;
        Fd_ = -1;
        return r;
    }

private:
    int Fd_;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Random8() {
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{
        std::random_device{}() ^ static_cast<uint64_t>(::getpid()) << 32 ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
    std::string s;
    for (int k = 0; k < 8; ++k)
        s += Letters[letter(random)];
    return s;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

// 0 or the errno of the failure.
int WriteAllAt(int fd, std::span<const unsigned char> bytes, off_t at) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        at += n;
    }
    return 0;
}

// Reads up to `size` bytes at `at`; fewer only at the end of the file. -1 with errno.
ssize_t ReadAt(int fd, unsigned char* into, std::size_t size, off_t at) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, at + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Copies the first `size` bytes of `from` to `to` from offset 0, folding them into `sum` when
// given; 0 or the errno.
int CopyContent(int from, int to, off_t size, uint64_t* sum = nullptr);

uint64_t Fnv(uint64_t h, std::span<const unsigned char> bytes);
constexpr uint64_t FnvBasis = 14695981039346656037ull;

int CopyContent(int from, int to, off_t size, uint64_t* sum) {
    std::vector<unsigned char> buffer(1 << 20);
    for (off_t at = 0; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(size - at, 1 << 20));
        const ssize_t n = ReadAt(from, buffer.data(), want, at);
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO; // shorter than it said
        if (sum != nullptr)
            *sum = Fnv(*sum, {buffer.data(), static_cast<std::size_t>(n)});
        if (const int err = WriteAllAt(to, {buffer.data(), static_cast<std::size_t>(n)}, at);
            err != 0)
            return err;
        at += n;
    }
    return 0;
}

uint64_t Fnv(uint64_t h, std::span<const unsigned char> bytes) {
    for (const unsigned char b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// The checksum of the first `size` bytes of `fd`; none when they cannot be read.
std::optional<uint64_t> FnvOfFile(int fd, off_t size) {
    std::vector<unsigned char> buffer(1 << 20);
    uint64_t h = FnvBasis;
    for (off_t at = 0; at < size;) {
        const ssize_t n = ReadAt(fd, buffer.data(), buffer.size(), at);
        if (n <= 0)
            return std::nullopt;
        h = Fnv(h, {buffer.data(), static_cast<std::size_t>(n)});
        at += n;
    }
    return h;
}

// ---- The notes -----------------------------------------------------------------------------

constexpr std::string_view NoteMagic = "orvanta: rozepsane ulozeni 1\n";
constexpr std::string_view NotePrefix = ".orvanta-ukladani-";
constexpr std::string_view ToldSuffix = ".oznameno";

struct TNote {
    std::string Path; // of the note itself
    std::string Target;
    std::string Copy;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t OldSize = 0;
    uint64_t OldSum = 0;
    uint64_t NewSize = 0;
    uint64_t NewSum = 0;
};

std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
    return text;
}

// The notes of one file start with this name.
std::string NoteNameOf(uint64_t device, uint64_t inode) {
    return std::string(NotePrefix) + Hex(device) + "-" + Hex(inode) + "-";
}

std::string NoteText(const TNote& n) {
    std::string text(NoteMagic);
    for (const std::string& field : {n.Target, n.Copy, Hex(n.Device), Hex(n.Inode), Hex(n.OldSize),
                                     Hex(n.OldSum), Hex(n.NewSize), Hex(n.NewSum)}) {
        text += field;
        text += '\0';
    }
    return text;
}

std::optional<TNote> ReadNote(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const TFd file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 65536)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (ReadAt(fd, reinterpret_cast<unsigned char*>(text.data()), text.size(), 0) != st.st_size ||
        text.compare(0, NoteMagic.size(), NoteMagic) != 0)
        return std::nullopt;
    std::vector<std::string> fields;
    std::size_t from = NoteMagic.size();
    for (std::size_t end; (end = text.find('\0', from)) != std::string::npos; from = end + 1)
        fields.push_back(text.substr(from, end - from));
    if (fields.size() != 8)
        return std::nullopt;
    TNote n;
    n.Path = path;
    n.Target = fields[0];
    n.Copy = fields[1];
    try {
        n.Device = std::stoull(fields[2], nullptr, 16);
        n.Inode = std::stoull(fields[3], nullptr, 16);
        n.OldSize = std::stoull(fields[4], nullptr, 16);
        n.OldSum = std::stoull(fields[5], nullptr, 16);
        n.NewSize = std::stoull(fields[6], nullptr, 16);
        n.NewSum = std::stoull(fields[7], nullptr, 16);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return n;
}

// The notes in `folder` whose names start with `prefix`.
std::vector<std::string> NotesIn(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) == prefix)
            found.push_back(folder + "/" + std::string(name));
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

// The folders that may hold the notes of a file in `folder`.
std::vector<std::string> NoteFolders(const std::string& folder) {
    std::vector<std::string> folders;
    if (const std::string state = StateFolder(); !state.empty())
        folders.push_back(state);
    folders.push_back(folder);
    return folders;
}

// A save that is still running holds its note locked.
class TNoteLock {
public:
    explicit TNoteLock(const std::string& path)
        : Fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)) {
        Held_ = Fd_.Get() >= 0 && ::flock(Fd_.Get(), LOCK_EX | LOCK_NB) == 0;
    }
    bool Held() const { return Held_; }

private:
    TFd Fd_;
    bool Held_ = false;
};

enum class TOutcome { Complete, Untouched, Torn };

// What the interrupted write of `note` left in the file open as `fd`: by size and checksum,
// the new content whole, the old content untouched, or neither.
TOutcome Judge(const TNote& note, int fd, const struct stat& st) {
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size != note.NewSize && size != note.OldSize)
        return TOutcome::Torn;
    const std::optional<uint64_t> sum = FnvOfFile(fd, st.st_size);
    if (size == note.NewSize && sum == note.NewSum)
        return TOutcome::Complete;
    if (size == note.OldSize && sum == note.OldSum)
        return TOutcome::Untouched;
    return TOutcome::Torn;
}

void RemoveNoteAndCopy(const TNote& note) {
    ::unlink(note.Copy.c_str());
    ::unlink(note.Path.c_str());
}

bool CopyExists(const TNote& note) {
    struct stat st {};
    return ::stat(note.Copy.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A new file made exclusively, readable by the user alone unless `mode` says otherwise; -1 with
// `error`.
int CreateExclusive(const std::string& path, int& error, mode_t mode = 0600) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        error = errno;
    return fd;
}

// A temporary file of ours in `folder` (the pattern that RemoveLeftoverTemporaries knows),
// made exclusively so that it never reuses a file that is there, and locked while this save
// runs, so that another instance's cleaning leaves it alone; -1 with `error`.
int CreateLockedTemporary(const std::string& folder, std::string& path, int& error,
                          mode_t mode = 0600) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/.orv" + Random8() + ".tmp";
        if (const int fd = CreateExclusive(path, error, mode); fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (error != EEXIST)
            return -1;
    }
    return -1;
}

// A free name for the copy in `folder`: "<name>.zaloha", numbered when that is taken, a
// short one of its own when the name would be too long.
std::string FreeCopyName(const std::string& folder, const std::string& name, int attempt) {
    const std::string numbered = attempt > 0 ? std::to_string(attempt + 1) : std::string();
    if (name.size() + 9 + numbered.size() <= 255) {
        for (int n = attempt; n < attempt + 100; ++n) {
            const std::string path =
                folder + "/" + name + ".zaloha" + (n > 0 ? std::to_string(n + 1) : std::string());
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
                return path;
        }
    }
    return folder + "/orvanta-zaloha-" + Random8() + ".sav";
}

// Gives the synced temporary file `temp` the copy's name, never over another file.
int NameCopy(const std::string& temp, const std::string& copy) {
    if (::link(temp.c_str(), copy.c_str()) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    const int err = errno;
    if (err == EEXIST)
        return EEXIST;
    // A file system without hard links: the name was free a moment ago.
    struct stat st {};
    if (::lstat(copy.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(temp.c_str(), copy.c_str()) == 0 ? 0 : errno;
}

// Writes the note, synced, in the first folder that takes it; the descriptor stays open and
// locked while the save runs. -1 with `error`.
int WriteNote(TNote& note, const std::vector<std::string>& folders, int& error) {
    const std::string text = NoteText(note);
    for (const std::string& folder : folders) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            note.Path = folder + "/" + NoteNameOf(note.Device, note.Inode) + Random8();
            const int fd = CreateExclusive(note.Path, error);
            if (fd < 0) {
                if (error == EEXIST)
                    continue;
                break;
            }
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
            error = WriteAllAt(fd, {bytes, text.size()}, 0);
            if (error == 0 && ::fsync(fd) != 0)
                error = errno;
            if (error == 0) {
                SyncFolder(folder);
                return fd;
            }
            ::close(fd);
            ::unlink(note.Path.c_str());
            break;
        }
    }
    return -1;
}

} // namespace

void SetSaveStateFolder(const std::string& folder) {
    TSaveState& state = SaveState();
    const TLock<TMutex> guard(state.Lock);
    state.Folder = folder;
    while (state.Folder.size() > 1 && state.Folder.back() == '/')
        state.Folder.pop_back();
}

void SetSaveStepHookForTesting(TSaveStepHook hook) {
    StepHook.store(hook);
}

std::vector<TInterruptedSave> FindInterruptedSaves() {
    std::vector<TInterruptedSave> found;
    const std::string state = StateFolder();
    if (state.empty())
        return found;
    for (const std::string& path : NotesIn(state, std::string(NotePrefix))) {
        if (path.size() >= ToldSuffix.size() &&
            path.compare(path.size() - ToldSuffix.size(), ToldSuffix.size(), ToldSuffix) == 0)
            continue;
        const TNoteLock lock(path);
        if (!lock.Held())
            continue; // a save of a running instance
        const std::optional<TNote> note = ReadNote(path);
        if (!note) {
            ::unlink(path.c_str());
            continue;
        }
        const int fd = ::open(note->Target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        const TFd target(fd);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<uint64_t>(st.st_dev) != note->Device ||
            static_cast<uint64_t>(st.st_ino) != note->Inode) {
            // The file has gone or been replaced whole: nothing is torn any more.
            ::unlink(path.c_str());
            continue;
        }
        if (Judge(*note, fd, st) != TOutcome::Torn) {
            RemoveNoteAndCopy(*note);
            continue;
        }
        found.push_back({note->Target, CopyExists(*note) ? note->Copy : std::string()});
        // Told once; a load of the file still refuses it.
        (void)::rename(path.c_str(), (path + std::string(ToldSuffix)).c_str());
    }
    return found;
}

namespace savefile {

void ReachedStep(TSaveStep step, const std::string& path) {
    if (const TSaveStepHook hook = StepHook.load())
        hook(step, path);
}

void RefuseInterrupted(const std::string& fileName, const std::string& folder, int fd,
                       const struct stat& st) {
    const std::string prefix =
        NoteNameOf(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
    for (const std::string& f : NoteFolders(folder)) {
        for (const std::string& path : NotesIn(f, prefix)) {
            const std::optional<TNote> note = ReadNote(path);
            if (!note)
                continue;
            const TNoteLock lock(path);
            // A save still running counts as torn: its file is not whole yet.
            if (lock.Held() && Judge(*note, fd, st) != TOutcome::Torn) {
                RemoveNoteAndCopy(*note);
                continue;
            }
            std::string text =
                fileName + ": ukládání do souboru bylo přerušeno, soubor nemusí být celý";
            if (CopyExists(*note))
                text += "; předchozí obsah souboru je uložen v " + note->Copy;
            throw EInOutError(text);
        }
    }
}

void ForgetInterrupted(const struct stat& st, const std::string& folder) {
    const std::string prefix =
        NoteNameOf(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
    for (const std::string& f : NoteFolders(folder))
        for (const std::string& path : NotesIn(f, prefix))
            if (const TNoteLock lock(path); lock.Held())
                ::unlink(path.c_str());
}

void WriteInPlace(const std::string& fileName, const std::string& target, int fd,
                  std::span<const unsigned char> bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EInOutError(FileErrorText(fileName, errno));
    const std::string folder = FolderOf(target);
    const std::string state = StateFolder();

    // 1. The old content into a temporary file beside the target, else in the state folder:
    // killed now, it is a leftover that a later save removes.
    std::string temp;
    int error = 0;
    std::string copyFolder = folder;
    int tempFd = CreateLockedTemporary(folder, temp, error);
    if (tempFd < 0 && !state.empty()) {
        copyFolder = state;
        tempFd = CreateLockedTemporary(state, temp, error);
    }
    if (tempFd < 0)
        throw EInOutError(fileName +
                          ": hru nelze uložit, protože nelze uložit zálohu předchozího obsahu "
                          "souboru (" +
                          SystemErrorText(error) + ")");
    TFd copy(tempFd);
    TNote note;
    note.Target = target;
    note.Device = static_cast<uint64_t>(st.st_dev);
    note.Inode = static_cast<uint64_t>(st.st_ino);
    note.OldSize = static_cast<uint64_t>(st.st_size);
    note.OldSum = FnvBasis;
    note.NewSize = bytes.size();
    note.NewSum = Fnv(FnvBasis, bytes);
    auto dropCopy = [&](int err) {
        copy.Close();
        ::unlink(temp.c_str());
        throw EInOutError(FileErrorText(fileName, err != 0 ? err : EIO));
    };
    if (const int err = CopyContent(fd, copy.Get(), st.st_size, &note.OldSum); err != 0)
        dropCopy(err);
    if (::fsync(copy.Get()) != 0)
        dropCopy(errno);

    // 2. The note, synced and locked while this save runs, then the copy under the name it
    // gives. Killed between the two, the note names no copy and the file is untouched.
    std::vector<std::string> noteFolders;
    if (!state.empty())
        noteFolders.push_back(state);
    noteFolders.push_back(copyFolder);
    TFd noteFd;
    for (int attempt = 0;; ++attempt) {
        note.Copy = FreeCopyName(copyFolder, NameOf(target), attempt);
        TFd made(WriteNote(note, noteFolders, error));
        if (made.Get() < 0)
            dropCopy(error);
        const int named = NameCopy(temp, note.Copy);
        if (named == 0) {
            noteFd = std::move(made);
            break;
        }
        ::unlink(note.Path.c_str());
        if (named != EEXIST || attempt >= 100)
            dropCopy(named);
    }
    copy.Close();
    SyncFolder(copyFolder);
    ReachedStep(TSaveStep::CopyKept, note.Copy);

    // 3. The room, then the new content in place, synced. A failure puts the old content back
    // from the copy where it can; where it cannot, the copy and the note stay, and the message
    // names the copy.
    auto fail = [&](int err) {
        int restoreError = 0;
        const int old = ::open(note.Copy.c_str(), O_RDONLY | O_CLOEXEC);
        if (old < 0) {
            restoreError = errno;
        } else {
            restoreError = CopyContent(old, fd, st.st_size);
            ::close(old);
            if (restoreError == 0 && (::ftruncate(fd, st.st_size) != 0 || ::fsync(fd) != 0))
                restoreError = errno;
        }
        if (restoreError == 0) {
            ::unlink(note.Copy.c_str());
            ::unlink(note.Path.c_str());
            throw EInOutError(FileErrorText(fileName, err != 0 ? err : EIO));
        }
        throw EInOutError(FileErrorText(fileName, err != 0 ? err : EIO) +
                          "; předchozí obsah souboru je uložen v " + note.Copy);
    };
    if (const int err = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
        err != 0 && err != EOPNOTSUPP && err != EINVAL && err != ENOSYS)
        fail(err);
    constexpr std::size_t Chunk = std::size_t{1} << 20;
    for (std::size_t at = 0; at < bytes.size(); at += Chunk) {
        const std::size_t n = std::min(Chunk, bytes.size() - at);
        if (const int err = WriteAllAt(fd, bytes.subspan(at, n), static_cast<off_t>(at)); err != 0)
            fail(err);
        if (at + n < bytes.size())
            ReachedStep(TSaveStep::PartWritten, target);
    }
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd) != 0)
        fail(errno);

    // 4. Whole: the copy goes, then the note (and any older note of this file).
    ::unlink(note.Copy.c_str());
    ::unlink(note.Path.c_str());
    noteFd.Close();
    ForgetInterrupted(st, folder);
}

bool IsTemporaryName(const std::string& name) {
    if (name.size() != 16 || name.compare(0, 4, ".orv") != 0 || name.compare(12, 4, ".tmp") != 0)
        return false;
    return std::all_of(name.begin() + 4, name.begin() + 12,
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void RemoveLeftoverTemporaries(const std::string& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    const std::time_t hourAgo = std::time(nullptr) - 3600;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name))
            continue;
        const int fd = ::openat(dirFd, name.c_str(),
                                O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        const TFd file(fd);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime > hourAgo)
            continue;
        // A save that runs holds its temporary file locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the same file under that name.
        struct stat now {};
        if (::fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_ino == st.st_ino && now.st_dev == st.st_dev)
            (void)::unlinkat(dirFd, name.c_str(), 0);
    }
    ::closedir(dir);
}

// ---- The whole file: read without waiting, written through a rename or in place ------------

TBoundedReader::TBoundedReader(const std::string& fileName, uint64_t limit, TTooLarge tooLarge)
    : Name_(fileName), Limit_(limit), TooLarge_(tooLarge) {
    Fd_ = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd_ < 0)
        throw EInOutError(FileErrorText(fileName, errno));
    try {
        if (::fstat(Fd_, &Stat_) != 0)
            throw EInOutError(FileErrorText(fileName, errno));
        if (S_ISDIR(Stat_.st_mode))
            throw EInOutError(FileErrorText(fileName, EISDIR));
        if (!S_ISREG(Stat_.st_mode))
            throw EInOutError(fileName + ": není to obyčejný soubor");
        if (Size() > Limit_)
            TooLarge(Size());
    } catch (...) {
        ::close(Fd_);
        throw;
    }
}

TBoundedReader::~TBoundedReader() {
    ::close(Fd_);
}

std::size_t TBoundedReader::Read(unsigned char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(Fd_, into, size);
        if (got >= 0) {
            Total_ += static_cast<uint64_t>(got);
            if (Total_ > Limit_)
                TooLarge(Total_);
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            throw EInOutError(Name_ + ": soubor nelze přečíst bez čekání na data");
        throw EInOutError(FileErrorText(Name_, errno));
    }
}

void TBoundedReader::TooLarge(uint64_t bytes) const {
    TooLarge_(bytes);
    throw EInOutError(FileErrorText(Name_, EFBIG)); // for a handler that returns
}

} // namespace savefile

namespace {

// The path after every symbolic link at its end has been followed (a link that points nowhere
// gives the path it points to). Too many links in a row: ELOOP.
std::string FollowLinks(const std::string& fileName) {
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            throw EInOutError(FileErrorText(fileName, errno));
        if (static_cast<std::size_t>(n) >= link.size())
            throw EInOutError(FileErrorText(fileName, ENAMETOOLONG));
        link.resize(static_cast<std::size_t>(n));
        path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
    }
    throw EInOutError(FileErrorText(fileName, ELOOP));
}

// Overwrites the existing plain file `target` with the bytes and cuts it to their length,
// crash-safely (savefile::WriteInPlace). The room is claimed first, so that a full disk leaves
// the earlier content as it was.
void OpenAndWriteInPlace(const std::string& fileName, const std::string& target,
                         std::span<const unsigned char> bytes) {
    const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw EInOutError(FileErrorText(fileName, errno));
    TFd file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw EInOutError(FileErrorText(fileName, errno));
    if (!S_ISREG(st.st_mode))
        throw EInOutError(fileName + ": není to obyčejný soubor, hru do něj nelze uložit");
    savefile::WriteInPlace(fileName, target, fd, bytes);
    if (file.Close() != 0)
        throw EInOutError(FileErrorText(fileName, errno));
    savefile::RemoveLeftoverTemporaries(FolderOf(target));
}

} // namespace

namespace savefile {

void WriteFileSafely(const std::string& fileName, std::span<const unsigned char> bytes) {
    // The file that the name stands for: through symbolic links, so that the file a link
    // points to is replaced and the link stays.
    const std::string target = FollowLinks(fileName);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        throw EInOutError(FileErrorText(fileName, errno));

    // What an in-place write could not do is refused, rather than done by the rename.
    if (exists) {
        if (S_ISDIR(st.st_mode))
            throw EInOutError(FileErrorText(fileName, EISDIR));
        if (!S_ISREG(st.st_mode))
            throw EInOutError(fileName + ": není to obyčejný soubor, hru do něj nelze uložit");
        if ((st.st_mode & 0222) == 0)
            throw EInOutError(fileName + ": soubor je jen pro čtení");
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            throw EInOutError(FileErrorText(fileName, errno));
    }

    // A file with further hard links keeps its identity: written in place.
    if (exists && st.st_nlink > 1) {
        OpenAndWriteInPlace(fileName, target, bytes);
        return;
    }

    // A fresh temporary file beside the target; where none can be made, an existing file is
    // written in place. It has the mode of any new file (0666 less the umask); an existing
    // target's bits are set before any content is written.
    const std::string folder = FolderOf(target);
    std::string temp;
    int error = 0;
    const int fd = CreateLockedTemporary(folder, temp, error, 0666);
    if (fd < 0) {
        if (exists) {
            OpenAndWriteInPlace(fileName, target, bytes);
            return;
        }
        throw EInOutError(FileErrorText(fileName, error));
    }
    TFd file(fd);
    auto fail = [&](int err) {
        file.Close();
        ::unlink(temp.c_str());
        throw EInOutError(FileErrorText(fileName, err != 0 ? err : EIO));
    };

    // The target's owner, group and permission bits, as far as this process may set them,
    // before any content is in it.
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not allowed to give the owner: the group alone if it may, else the file stays
            // this process's. The fortified headers insist that the result is taken.
            [[maybe_unused]] const int groupGiven = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        }
        if (::fchmod(fd, st.st_mode & 07777) != 0)
            fail(errno);
    }

    // The content, on the disk, then the rename over the target in one step.
    if (const int err = WriteAllAt(fd, bytes, 0); err != 0)
        fail(err);
    if (::fsync(fd) != 0)
        fail(errno);
    ReachedStep(TSaveStep::TemporaryWritten, temp);
    if (file.Close() != 0)
        fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        // A sticky folder may forbid replacing a file that this process may still write.
        if (exists && (err == EPERM || err == EACCES)) {
            OpenAndWriteInPlace(fileName, target, bytes);
            return;
        }
        throw EInOutError(FileErrorText(fileName, err));
    }
    // Makes the rename itself last; a folder that cannot be synced changes nothing.
    SyncFolder(folder);
    // The file replaced whole ends what an interrupted in-place save of it left.
    if (exists)
        ForgetInterrupted(st, folder);
    RemoveLeftoverTemporaries(folder);
}

} // namespace savefile

// ---- The saved game on the disk ----------------------------------------------------------------

TSavedGame ReadSavedGame(const std::string& fileName) {
    savefile::TBoundedReader file(fileName, MaxSavedGameBytes, RefuseTooLargeSavedGame);
    // A file that an in-place save did not finish may look like a game nobody saved.
    std::string folder;
    try {
        folder = FolderOf(FollowLinks(fileName));
    } catch (const EInOutError&) {
        folder = FolderOf(fileName);
    }
    savefile::RefuseInterrupted(fileName, folder, file.Fd(), file.Stat());
    return ParseSavedGame(file, file.Size());
}

void WriteSavedGame(const std::string& fileName, const TSavedGame& game) {
    // The whole content first, so that nothing on the disk changes before it is complete.
    savefile::WriteFileSafely(fileName, EncodeSavedGame(game));
}

} // namespace orv
