// The file object over POSIX calls. Linux has no share modes: the share flags
// are accepted and ignored.
#include "CFile.h"
#include "FileSpanCopier.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int CauseFromErrno(int err) {
    switch (err) {
    case ENOENT: return CFileException::fileNotFound;
    case EACCES: case EPERM: case EROFS: return CFileException::accessDenied;
    case ENOSPC: case EDQUOT: return CFileException::diskFull;
    case EMFILE: case ENFILE: return CFileException::tooManyOpenFiles;
    case EISDIR: return CFileException::accessDenied;
    default: return CFileException::genericException;
    }
}

int OpenFlagsFor(UINT flags) {
    int f = O_CLOEXEC;
    if (flags & CFile::modeReadWrite) f |= O_RDWR;
    else if (flags & CFile::modeWrite) f |= O_WRONLY;
    else f |= O_RDONLY;
    if (flags & CFile::modeCreate) {
        f |= O_CREAT;
        if (!(flags & CFile::modeNoTruncate)) f |= O_TRUNC;
    }
    return f;
}

// Only regular files open as files, as on Windows, where a folder cannot be
// opened as one: a folder or a FIFO under a replacement file's name is no file.
// O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
int OpenRegularFile(const char* fileName, int flags) {
    int fd = ::open(fileName, flags | O_NONBLOCK, 0644);
    if (fd < 0) return -1;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0) err = errno;
    else if (!S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

// A file that is not open has no system error of its own; errno would be stale.
void ThrowFileException(int cause) {
    throw new CFileException(cause, cause == CFileException::invalidFile ? EBADF : errno);
}

CFileException LastFileError() { return CFileException(CauseFromErrno(errno), errno); }

CStringA FileErrorText(const CFileException& error) {
    if (error.m_lOsError != 0) return CStringA(std::strerror(static_cast<int>(error.m_lOsError)));
    return CauseText(error.m_cause);
}

CFile::CFile() : m_fd(-1) {}

CFile::~CFile() { Abort(); }

bool CFile::IsOpen() const { return m_fd >= 0; }

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
    Abort();
    if (OpenFaults(fileName, openFlags, error)) return FALSE;
    int fd = OpenRegularFile(fileName, OpenFlagsFor(openFlags));
    if (fd < 0) {
        if (error) *error = CFileException(CauseFromErrno(errno), errno);
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

namespace {
// Reads until count bytes or the end of the file: at the file's position, or
// at offset when one is given, which leaves the position where it was.
UINT ReadFully(int fd, void* buffer, UINT count, const ULONGLONG* offset) {
    if (fd < 0) ThrowFileException(CFileException::invalidFile);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = offset ? ::pread(fd, out + done, count - done, static_cast<off_t>(*offset + done))
                           : ::read(fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileException(CauseFromErrno(errno));
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}
}  // namespace

UINT CFile::Read(void* buffer, UINT count) { return ReadFully(m_fd, buffer, count, nullptr); }

UINT CFile::ReadAt(ULONGLONG offset, void* buffer, UINT count) { return ReadFully(m_fd, buffer, count, &offset); }

void CFile::Write(const void* buffer, UINT count) {
    if (m_fd < 0) ThrowFileException(CFileException::invalidFile);
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowFileException(CauseFromErrno(errno));
        }
        if (n == 0) { errno = ENOSPC; ThrowFileException(CFileException::diskFull); }
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (m_fd < 0) ThrowFileException(CFileException::invalidFile);
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0) ThrowFileException(CFileException::badSeek);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
    if (m_fd < 0) ThrowFileException(CFileException::invalidFile);
    struct stat st;
    if (::fstat(m_fd, &st) != 0) ThrowFileException(CauseFromErrno(errno));
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::Flush() {
    if (m_fd < 0) ThrowFileException(CFileException::invalidFile);
    if (::fsync(m_fd) != 0) ThrowFileException(CauseFromErrno(errno));
}

void CFile::StartWriteBack() {
#ifdef __linux__
    if (m_fd >= 0) ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void CFile::Close() {
    if (m_fd < 0) return;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowFileException(CauseFromErrno(errno));
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Any refusal or error leaves the rest to the buffered copy, which tells a
// failed read from a failed write and reports it as such.
void FileSpanCopier::CopyInSystem(CFile& from, ULONGLONG& offset, ULONGLONG& length, CFile& to) {
#ifdef __linux__
    while (length > 0) {
        off_t in = static_cast<off_t>(offset);
        size_t chunk = length < (1ull << 30) ? static_cast<size_t>(length) : (1u << 30);
        ssize_t n = ::copy_file_range(from.m_fd, &in, to.m_fd, nullptr, chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        offset += static_cast<ULONGLONG>(n);
        length -= static_cast<ULONGLONG>(n);
    }
#else
    (void)from; (void)offset; (void)length; (void)to;
#endif
}
