// The file object over the Win32 file calls.
#include "CFile.h"
#include "FileSpanCopier.h"

namespace {

// Several system errors can share a cause, and unlisted ones become genericException; callers keep
// the number itself in m_lOsError, so the detail is not lost.
int CauseFromError(DWORD err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: return CFileException::badPath;
    case ERROR_ACCESS_DENIED: return CFileException::accessDenied;
    case ERROR_SHARING_VIOLATION: return CFileException::sharingViolation;
    case ERROR_LOCK_VIOLATION: return CFileException::lockViolation;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return CFileException::diskFull;
    case ERROR_TOO_MANY_OPEN_FILES: return CFileException::tooManyOpenFiles;
    case ERROR_HANDLE_EOF: return CFileException::endOfFile;
    default: return CFileException::genericException;
    }
}

// modeRead is 0 and cannot be tested as a bit, so it is what remains when neither write flag is
// set.
DWORD AccessFor(UINT flags) {
    if (flags & CFile::modeReadWrite) return GENERIC_READ | GENERIC_WRITE;
    if (flags & CFile::modeWrite) return GENERIC_WRITE;
    return GENERIC_READ;
}

// The share mode is one value in the bits 0x70, not separate flags: shareDenyRead (0x30) contains
// the bits of shareDenyWrite (0x20), so the whole field is compared. For example, 0x1021 & 0x70 is
// 0x20, which lets others read but not write.
DWORD ShareFor(UINT flags) {
    switch (flags & 0x70) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // shareCompat and shareExclusive
    }
}

// CREATE_ALWAYS empties a file that exists, OPEN_ALWAYS keeps its contents. Without modeCreate the
// file must exist, and modeNoTruncate changes nothing.
DWORD DispositionFor(UINT flags) {
    if (flags & CFile::modeCreate) return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    return OPEN_EXISTING;
}

}  // namespace

CStringA FileErrorText(const CFileException& error) {
    if (error.m_lOsError == 0) return CauseText(error.m_cause);
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the
    // pointer argument, hence the cast; LocalFree must release it. IGNORE_INSERTS leaves
    // placeholders such as %1 alone, as no arguments are passed for them.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(error.m_lOsError), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    CStringA message = n > 0 && text ? CStringA(text, static_cast<int>(n)) : CStringA();
    if (text) LocalFree(text);
    // System messages usually end in a full stop and CR LF: "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!message.IsEmpty() && (message[message.GetLength() - 1] == '\n' || message[message.GetLength() - 1] == '\r' ||
                                  message[message.GetLength() - 1] == '.'))
        message.Truncate(message.GetLength() - 1);
    if (message.IsEmpty()) message.Format("system error %ld", error.m_lOsError);
    return message;
}

// A file that is not open, or a write that took nothing, has no system error
// of its own; the last one would be stale.
void ThrowFileException(int cause) {
    // Read before the allocation below, which could change the thread's last error.
    DWORD err = cause == CFileException::invalidFile ? ERROR_INVALID_HANDLE
              : cause == CFileException::diskFull   ? ERROR_DISK_FULL
                                                    : GetLastError();
    // Only genericException is refined from the system's number; a more specific cause stands. A
    // ReadFile that fails on a locked range thus raises lockViolation, while a failed seek stays
    // badSeek.
    throw new CFileException(cause == CFileException::genericException ? CauseFromError(err) : cause,
                             static_cast<long>(err));
}

// Call it straight after the failed call, before another system call replaces the last error.
CFileException LastFileError() {
    DWORD err = GetLastError();
    return CFileException(CauseFromError(err), static_cast<long>(err));
}

// INVALID_HANDLE_VALUE, not null, marks a closed file, since that is what a failed CreateFile
// returns.
CFile::CFile() : m_handle(INVALID_HANDLE_VALUE) {}

// Abort rather than Close, because Close can raise and a destructor must not.
CFile::~CFile() { Abort(); }

bool CFile::IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }

// Takes the handle that CreateFileA or CreateFileW gave.
BOOL CFile::Adopt(HANDLE handle, CFileException* error) {
    // Open has already run Abort, so a failure here leaves the object closed.
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        if (error) *error = CFileException(CauseFromError(err), static_cast<long>(err));
        return FALSE;
    }
    m_handle = handle;
    return TRUE;
}

BOOL CFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
    Abort();
    if (OpenFaults(fileName, openFlags, error)) return FALSE;
    return Adopt(CreateFileA(fileName, AccessFor(openFlags), ShareFor(openFlags), nullptr,
                             DispositionFor(openFlags), FILE_ATTRIBUTE_NORMAL, nullptr), error);
}

BOOL CFile::Open(const wchar_t* fileName, UINT openFlags, CFileException* error) {
    Abort();
    return Adopt(CreateFileW(fileName, AccessFor(openFlags), ShareFor(openFlags), nullptr,
                             DispositionFor(openFlags), FILE_ATTRIBUTE_NORMAL, nullptr), error);
}

UINT CFile::Read(void* buffer, UINT count) {
    if (!IsOpen()) ThrowFileException(CFileException::invalidFile);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!ReadFile(m_handle, out + done, count - done, &n, nullptr))
            ThrowFileException(CFileException::genericException);
        // Success with no bytes is the end of the file; the short count tells the caller.
        if (n == 0) break;
        done += n;
    }
    return done;
}

// The OVERLAPPED only carries the offset here: the handle was opened for synchronous use, so
// ReadFile still waits. It also moves the file's position, so a later Read needs its own Seek.
UINT CFile::ReadAt(ULONGLONG offset, void* buffer, UINT count) {
    if (!IsOpen()) ThrowFileException(CFileException::invalidFile);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ULONGLONG at = offset + done;
        OVERLAPPED place = {};
        // The offset goes in as two 32-bit halves: 0x123456789 gives Offset 0x23456789 and
        // OffsetHigh 1.
        place.Offset = static_cast<DWORD>(at);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD n = 0;
        if (!ReadFile(m_handle, out + done, count - done, &n, &place)) {
            // With an explicit offset, a read starting at or past the end fails with this error
            // instead of succeeding with 0 bytes; both count as the end.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            ThrowFileException(CFileException::genericException);
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    if (!IsOpen()) ThrowFileException(CFileException::invalidFile);
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        DWORD n = 0;
        if (!WriteFile(m_handle, in + done, count - done, &n, nullptr))
            ThrowFileException(CFileException::genericException);
        // A success that took nothing would repeat this loop forever, so it is raised as a full
        // disk.
        if (n == 0) ThrowFileException(CFileException::diskFull);
        done += n;
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (!IsOpen()) ThrowFileException(CFileException::invalidFile);
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    // Any value other than current and end counts from the beginning. Seek(-4, end) in a file of
    // 100 bytes gives position 96.
    DWORD method = from == current ? FILE_CURRENT : from == end ? FILE_END : FILE_BEGIN;
    if (!SetFilePointerEx(m_handle, distance, &position, method))
        ThrowFileException(CFileException::badSeek);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    if (!IsOpen()) ThrowFileException(CFileException::invalidFile);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_handle, &size)) ThrowFileException(CFileException::genericException);
    return static_cast<ULONGLONG>(size.QuadPart);
}

// Does nothing here, so a later Flush waits for all the data.
void CFile::StartWriteBack() {}

void CFile::Flush() {
    if (!IsOpen()) ThrowFileException(CFileException::invalidFile);
    // The system requires write access for this call, so a file opened with modeRead raises here.
    if (!FlushFileBuffers(m_handle)) ThrowFileException(CFileException::genericException);
}

void CFile::Close() {
    if (!IsOpen()) return;
    HANDLE h = m_handle;
    // Forgotten before the close, so that if the exception is raised the object already counts as
    // closed and the destructor does not close the handle twice.
    m_handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) ThrowFileException(CFileException::genericException);
}

// Ignores the result of the close and may be called repeatedly or on a file never opened.
void CFile::Abort() {
    if (IsOpen()) CloseHandle(m_handle);
    m_handle = INVALID_HANDLE_VALUE;
}

// Windows has no call that copies a span between two open files: the copier
// uses large ReadFile and WriteFile calls through its buffer.
void FileSpanCopier::CopyInSystem(CFile&, ULONGLONG&, ULONGLONG&, CFile&) {}
