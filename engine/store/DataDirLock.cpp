#include "engine/store/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace cv {

namespace {
// The process id written into the lock file, so that a refusal can say which process holds it.
std::string HolderOf(int fd) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i)
        pid += buf[i];
    return pid;
}
} // namespace

DataDirLock::~DataDirLock() {
    Release();
}

void DataDirLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_); // closing the only descriptor of the file lets go of the lock
    fd_ = -1;
}

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dir, std::string& why) {
    Release();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / kFileName).string();
    // Close-on-exec: a program the game starts must not inherit, and so keep, the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); // an existing lock file still works
    if (fd < 0) {
        why = "cannot make the lock file " + path + " (" + std::strerror(errno) + ")";
        return Result::Unlockable;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        const std::string holder = HolderOf(fd);
        ::close(fd);
        if (err == EWOULDBLOCK) {
            why = "another copy of the game" +
                  (holder.empty() ? std::string() : " (process " + holder + ")") +
                  " is using the data directory " + dir.string();
            return Result::Taken;
        }
        why = "cannot lock " + path + " (" + std::strerror(err) + ")";
        return Result::Unlockable;
    }
    fd_ = fd;
    // The process id is only a courtesy for the message above; a read-only lock file goes without it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] ssize_t n = ::pwrite(fd_, pid.data(), pid.size(), 0);
    }
    return Result::Held;
}

std::string DataDirLock::AcquireOrThrow(DataDirLock& lock, const std::filesystem::path& dir) {
    std::string why;
    switch (lock.Acquire(dir, why)) {
    case Result::Held:
        return {};
    case Result::Taken:
        throw std::runtime_error(why +
                                 "; only one game can run on a data directory at a time (close the other "
                                 "one, or give this one another --data-dir)");
    case Result::Unlockable:
        break;
    }
    return why + "; running without the lock";
}

} // namespace cv
