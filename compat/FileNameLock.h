#pragma once
// A lock on a file's name, held for as long as the object holds it, against
// any other holder of the same lock: another process, or another object of
// this one. The system lets it go when the process ends, however it ends.
// On Linux it is a lock on the file itself, taken anew when the name turned
// to another file meanwhile (a rename over it); where there is no file of
// that name, on the file named second. On Windows it is a named semaphore
// after the full path, the name compared as Windows compares it.
#include "CString.h"

class FileNameLock {
public:
    enum Outcome { Taken, HeldElsewhere, Failed };

    FileNameLock();
    ~FileNameLock();

    // otherwise: the file whose lock stands in where path names no file
    // (Linux only). Failed, with the cause, when neither can be locked.
    Outcome Take(const char* path, const char* otherwise, CStringA& cause);
    void Release();

private:
    FileNameLock(const FileNameLock&) = delete;
    FileNameLock& operator=(const FileNameLock&) = delete;

#ifdef _WIN32
    void* m_handle;
#else
    int m_fd;
#endif
};
