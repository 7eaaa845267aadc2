#include "InstallationLock.h"

namespace {
const wchar_t kLockPath[] = L".\\Qimbal.lock";
}  // namespace

InstallationLock::~InstallationLock() {
    if (m_file != INVALID_HANDLE_VALUE) ::CloseHandle(m_file);
}

// The handle may be inherited: a repacker started with inherited handles then
// keeps the folder locked until it ends, even if the installer is ended first.
bool InstallationLock::Take() {
    if (m_file != INVALID_HANDLE_VALUE) return true;
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    m_file = ::CreateFileW(kLockPath, GENERIC_READ | GENERIC_WRITE | DELETE, 0, &inheritable, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return m_file != INVALID_HANDLE_VALUE;
}

// The file exists only while it is held; a file left by a system that could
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
