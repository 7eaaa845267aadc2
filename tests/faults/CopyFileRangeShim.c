/* Preloaded into the repacker: copy_file_range answers as the system may
   where it cannot or will not copy, chosen by OSTRAK_CFR_MODE:
     EXDEV, EOPNOTSUPP, ENOSYS, EINVAL  every call fails with that error;
     short                              every call copies at most 4097 bytes;
     EINTR                              every other call is interrupted first;
     partway                            the first call copies 4097 bytes, every later one fails with EXDEV.
   Each call appends one byte to OSTRAK_CFR_LOG, so that a test can tell the
   shim was reached at all. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

static long calls;

static void LogCall(void) {
    const char* log = getenv("OSTRAK_CFR_LOG");
    if (!log) return;
    int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    if (write(fd, ".", 1) != 1) { /* the count is only a hint */ }
    close(fd);
}

static ssize_t Real(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length, unsigned flags) {
    return syscall(SYS_copy_file_range, in, inOffset, out, outOffset, length, flags);
}

static ssize_t Fail(int error) {
    errno = error;
    return -1;
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length, unsigned flags) {
    const char* mode = getenv("OSTRAK_CFR_MODE");
    const size_t shortCount = 4097;
    ++calls;
    LogCall();
    if (!mode) return Real(in, inOffset, out, outOffset, length, flags);
    if (strcmp(mode, "EXDEV") == 0) return Fail(EXDEV);
    if (strcmp(mode, "EOPNOTSUPP") == 0) return Fail(EOPNOTSUPP);
    if (strcmp(mode, "ENOSYS") == 0) return Fail(ENOSYS);
    if (strcmp(mode, "EINVAL") == 0) return Fail(EINVAL);
    if (strcmp(mode, "EINTR") == 0 && calls % 2 == 1) return Fail(EINTR);
    if (strcmp(mode, "short") == 0 || (strcmp(mode, "partway") == 0 && calls == 1))
        return Real(in, inOffset, out, outOffset, length < shortCount ? length : shortCount, flags);
    if (strcmp(mode, "partway") == 0) return Fail(EXDEV);
    return Real(in, inOffset, out, outOffset, length, flags);
}
