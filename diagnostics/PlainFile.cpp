/*
 * Opens a path without waiting and then asks fstat about the descriptor, so the verdict concerns
 * the very file that was opened, even if its name passes to another file meanwhile. OpenPlainFile
 * turns a refusal into an exception, while ProbeFile returns a state. Both fall back on stat by
 * name only when open itself has failed.
 */
#include "diagnostics/PlainFile.h"

#include "diagnostics/InOutError.h"
#include "diagnostics/SystemError.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

std::string NotPlainFileText(const std::string& path) {
    return path + ": není to obyčejný soubor";
}

int OpenPlainFile(const std::string& path, int flags, mode_t mode) {
    int fd = -1;
    // A signal can interrupt open before anything is opened; EINTR then only means that the call
    // is made again.
    do
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, because the stat below may overwrite errno.
        const int error = errno;
        // A FIFO without a reader refuses a writer that does not wait with ENXIO; a device
        // may do the same. Either is no plain file, which says more than the system's text.
        struct stat st {};
        if ((error == ENXIO || error == ENODEV) && ::stat(path.c_str(), &st) == 0 &&
            !S_ISREG(st.st_mode))
            throw EInOutError(NotPlainFileText(path));
        throw EInOutError(FileErrorText(path, error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw EInOutError(FileErrorText(path, error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder gets this far only when opened for reading; opened for writing it has failed
        // above with EISDIR, and both ways give the same text.
        throw EInOutError(S_ISDIR(st.st_mode) ? FileErrorText(path, EISDIR)
                                              : NotPlainFileText(path));
    }
    return fd;
}

TFileState ProbeFile(const std::string& path, int* error) {
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        if (error != nullptr)
            *error = e;
        if (e == ENOENT || e == ENOTDIR)
            return TFileState::Missing;
        // A socket cannot be opened at all, so its kind is asked by name. A folder that refuses to
        // open stays Unreadable.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            return TFileState::NotPlain;
        return TFileState::Unreadable;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const int e = statted ? 0 : errno;
    ::close(fd);
    if (!statted) {
        if (error != nullptr)
            *error = e;
        return TFileState::Unreadable;
    }
    if (S_ISDIR(st.st_mode)) {
        if (error != nullptr)
            *error = EISDIR;
        return TFileState::Unreadable;
    }
    return S_ISREG(st.st_mode) ? TFileState::Plain : TFileState::NotPlain;
}

} // namespace orv
