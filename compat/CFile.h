#pragma once
// The file object under the class library's name. Open reports failure by its
// result; a failed Read, Write or Seek on an open file raises CFileException*,
// which the catcher releases with Delete(), as the class library does.
#include "CString.h"
#include "WinTypes.h"

class CFileException {
public:
    enum Cause { none, genericException, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
                 invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO, sharingViolation,
                 lockViolation, diskFull, endOfFile };

    CFileException(int cause = none, long osError = 0) : m_cause(cause), m_lOsError(osError) {}
    void Delete() { delete this; }

    int m_cause;
    long m_lOsError;
};

class CFile {
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,  // treated as exclusive, as on current systems
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    virtual ~CFile();

    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
#ifdef _WIN32
    virtual BOOL Open(const wchar_t* fileName, UINT openFlags, CFileException* error = nullptr);
#endif
    // Returns the bytes read; fewer than asked only at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    // Reads at an offset in one system call where the system has one, without
    // a seek first; returns the bytes read. Reads of plain file objects only:
    // a derived one sees its own Seek and Read (see ReadFileAt).
    UINT ReadAt(ULONGLONG offset, void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual ULONGLONG GetLength() const;
    // Hands everything written so far to the disk itself, not only to the
    // system's cache; raises as Write does.
    virtual void Flush();
    // Asks the system to start handing what was written so far to the disk,
    // without waiting for it: a Flush at the end then waits for less. Only a
    // hint: where the system has no such call, or the file object is not a
    // file on disk, it does nothing.
    void StartWriteBack();
    virtual void Close();
    // Closes without raising, for use on error paths.
    virtual void Abort();

    bool IsOpen() const;

private:
    // The span copier hands two files on disk to the system to copy.
    friend class FileSpanCopier;

    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

#ifdef _WIN32
    BOOL Adopt(HANDLE handle, CFileException* error);
    HANDLE m_handle;
#else
    int m_fd;
#endif
};

// A seam for the tests of failures a real disk shows only for a moment (a
// scanner or the starting game holding a file): once set, every Open of a
// name first asks it, and an answer of true fails that open with the error
// it filled in. Never set by the programs.
typedef bool (*OpenFault)(const char* fileName, UINT openFlags, CFileException& error);
void SetOpenFaultForTests(OpenFault fault);
// Whether the seam fails this open; the error then holds its cause.
bool OpenFaults(const char* fileName, UINT openFlags, CFileException* error);

// Throws the exception for the platform's last error, with the cause given.
[[noreturn]] void ThrowFileException(int cause);
// The platform's last error as a file error, for a file call outside CFile
// (a rename, a move) that has just failed.
CFileException LastFileError();
// The cause's own words, for an error the system gave no number for.
CStringA CauseText(int cause);
// What went wrong, in words: the system's text for its error where it gave
// one, else the cause's.
CStringA FileErrorText(const CFileException& error);
