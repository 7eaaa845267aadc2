#include "FileNameLock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {
typedef DWORD(WINAPI* CharUpperBuffCall)(LPSTR, DWORD);

// The system's own upper-casing of a name. Since Windows 8 kernelbase holds it
// and user32's is a forward to it; looked up there, the program does not load
// user32, which under Wine brings the desktop's connection with it and costs
// the start-up as much as a rebuild of a hundred megabytes. Older systems have
// it in user32 alone, loaded then.
CharUpperBuffCall TheCharUpperBuff() {
    static CharUpperBuffCall call = []() -> CharUpperBuffCall {
        HMODULE base = ::GetModuleHandleW(L"kernelbase.dll");
        FARPROC found = base ? ::GetProcAddress(base, "CharUpperBuffA") : nullptr;
        if (!found) {
            HMODULE user = ::LoadLibraryA("user32.dll");
            found = user ? ::GetProcAddress(user, "CharUpperBuffA") : nullptr;
        }
        return reinterpret_cast<CharUpperBuffCall>(reinterpret_cast<void*>(found));
    }();
    return call;
}

// The semaphore's name: the full path as Windows compares names, hashed, for
// an object name holds no backslash.
CStringA SemaphoreNameFor(const char* path) {
    char full[MAX_PATH * 4];
    DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) {
        std::snprintf(full, sizeof full, "%s", path);
        length = DWORD(lstrlenA(full));
    }
    if (CharUpperBuffCall upper = TheCharUpperBuff()) upper(full, length);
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
