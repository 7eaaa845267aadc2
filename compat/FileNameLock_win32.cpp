#include "FileNameLock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {
// The semaphore's name: the full path as Windows compares names, hashed, for
// an object name holds no backslash.
CStringA SemaphoreNameFor(const char* path) {
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) {
        std::snprintf(full, sizeof full, "%s", path);
        length = DWORD(lstrlenA(full));
    }
    CharUpperBuffA(full, length);
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (DWORD i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(full[i])) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "Local\\ostrak-file-%016llx", static_cast<unsigned long long>(hash));
    return name;
}
}  // namespace

FileNameLock::FileNameLock() : m_handle(nullptr) {}

FileNameLock::~FileNameLock() { Release(); }

// A semaphore of one, not a mutex: a mutex lets its own thread in twice.
FileNameLock::Outcome FileNameLock::Take(const char* path, const char*, CStringA& cause) {
    Release();
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, SemaphoreNameFor(path));
    if (!semaphore) {
        cause.Format("%s could not be locked (error %lu)", path, GetLastError());
        return Failed;
    }
    DWORD waited = WaitForSingleObject(semaphore, 0);
    if (waited == WAIT_OBJECT_0) {
        m_handle = semaphore;
        return Taken;
    }
    CloseHandle(semaphore);
    if (waited == WAIT_TIMEOUT) return HeldElsewhere;
    cause.Format("%s could not be locked (error %lu)", path, GetLastError());
    return Failed;
}

void FileNameLock::Release() {
    if (!m_handle) return;
    ReleaseSemaphore(static_cast<HANDLE>(m_handle), 1, nullptr);
    CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
}
