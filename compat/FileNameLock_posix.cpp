#include "FileNameLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A rename over the name between the open and the lock is rare; a few tries
// settle it.
const int kTries = 20;

bool StillNamed(int fd, const char* path) {
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
}  // namespace

FileNameLock::FileNameLock() : m_fd(-1) {}

FileNameLock::~FileNameLock() { Release(); }

void FileNameLock::Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

FileNameLock::Outcome FileNameLock::Take(const char* path, const char* otherwise, CStringA& cause) {
    Release();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const char* locked = path;
        int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT && otherwise) {
            locked = otherwise;
            fd = ::open(otherwise, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        }
        if (fd < 0) {
            cause = CStringA(locked) + " could not be opened to lock it: " + std::strerror(errno);
            return Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) return HeldElsewhere;
            cause = CStringA(locked) + " could not be locked: " + std::strerror(err);
            return Failed;
        }
        // Where the name turned to another file, or the stand-in's name came
        // into being, the lock is on a file nobody else will lock: again.
        bool pathAppeared = locked != path && ::access(path, F_OK) == 0;
        if (StillNamed(fd, locked) && !pathAppeared) {
            m_fd = fd;
            return Taken;
        }
        ::close(fd);
    }
    cause = CStringA(path) + " kept changing while it was being locked";
    return Failed;
}
