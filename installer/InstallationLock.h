#pragma once
// One installation per game folder at a time. The lock is a hidden file in
// the game's main folder, held open without sharing for the whole
// installation and deleted when it is closed, also when the process ends
// without closing it. A second installer, of whatever patch version and title,
// cannot open it while the first holds it.
#include <windows.h>

class InstallationLock {
public:
    InstallationLock() : m_file(INVALID_HANDLE_VALUE), m_error(ERROR_SUCCESS) {}
    ~InstallationLock();

    // False when another installation holds the lock, or when it cannot be
    // made at all: then nothing may be changed, and LastError says which
    // (a sharing violation for a lock held by another installation).
    bool Take();
    DWORD LastError() const { return m_error; }
    // The lock's handle, for the repacker to hold a copy of: it then holds
    // the lock too, until it ends, also should this installer be ended before
    // it. INVALID_HANDLE_VALUE while the lock is not taken.
    HANDLE Handle() const { return m_file; }
    // Whether an installation holds the lock in the current folder now; the
    // lock is neither made nor taken by asking.
    static bool IsHeld();
    // ".\Qimbal.lock"
    static const wchar_t* Path();

private:
    InstallationLock(const InstallationLock&) = delete;
    InstallationLock& operator=(const InstallationLock&) = delete;

    HANDLE m_file;
    DWORD m_error;
};
