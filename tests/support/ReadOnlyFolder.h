#pragma once
// A folder that takes no new file and gives up none for one test: read-only for an ordinary
// user, immutable for root (whom permissions do not stop). Its files stay readable.

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orv::test {

class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(std::string folder) : Folder_(std::move(folder)) {
        if (::geteuid() != 0) {
            Active_ = ::chmod(Folder_.c_str(), 0555) == 0;
            return;
        }
        Active_ = SetImmutable(true);
    }
    ~TReadOnlyFolder() {
        if (!Active_)
            return;
        if (::geteuid() != 0)
            ::chmod(Folder_.c_str(), 0755);
        else
            SetImmutable(false);
    }
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

    // Whether the folder is read-only now; a test skips where the file system cannot make it so.
    bool Active() const { return Active_; }

private:
    bool SetImmutable(bool on) const {
        const int fd = ::open(Folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::string Folder_;
    bool Active_ = false;
};

} // namespace orv::test
