#include "InstallationLock.h"

namespace {
const wchar_t kLockPath[] = L".\\Qimbal.lock";
}  // namespace

const wchar_t* InstallationLock::Path() { return kLockPath; }

InstallationLock::~InstallationLock() {
    if (m_file != INVALID_HANDLE_VALUE) ::CloseHandle(m_file);
}

// The handle is not inherited: only the repacker is given a copy.
bool InstallationLock::Take() {
    if (m_file != INVALID_HANDLE_VALUE) return true;
    m_file = ::CreateFileW(kLockPath, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    m_error = m_file == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    return m_file != INVALID_HANDLE_VALUE;
}

// The repacker's copy is of the same open file: a second installer is
// refused as long as either holds it, and the system deletes the file once
// both have let go. The file exists only while it is held; a file left by a system that could
// not delete it opens, and holds nobody back.
bool InstallationLock::IsHeld() {
    HANDLE probe = ::CreateFileW(kLockPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return false;
    }
    DWORD error = ::GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}
