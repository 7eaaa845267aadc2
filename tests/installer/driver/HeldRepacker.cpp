// held-repacker.exe: stands in for Ostrak.exe in a test payload (built into
// one by scripts/test.d/installer.sh), as a repacker whose file cannot be
// deleted after it has ended, the way a virus scanner holds a new program.
// It starts a copy of itself that inherits a handle to its file, opened
// without delete sharing, and keeps it until the driver signals
// kReleaseHeldRepacker (ten minutes at most); it ends at once with
// success, having packed nothing, and says so for every file.
#include "HeldRepacker.h"
#include "StandInResult.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {
const wchar_t kHoldArgument[] = L"--hold";
const DWORD kLongestHoldMs = 10 * 60 * 1000;

int HoldUntilReleased() {
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, kReleaseHeldRepacker);
    ::WaitForSingleObject(release, kLongestHoldMs);
    return 0;
}

int StartHolder() {
    wchar_t self[MAX_PATH] = {};
    if (!::GetModuleFileNameW(nullptr, self, MAX_PATH)) return 3;
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE file = ::CreateFileW(self, GENERIC_READ, FILE_SHARE_READ, &inheritable, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + kHoldArgument;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION holder = {};
    if (!::CreateProcessW(self, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &holder)) return 5;
    ::CloseHandle(holder.hThread);
    ::CloseHandle(holder.hProcess);
    return 0;
}
}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    if (argc == 2 && std::wcscmp(argv[1], kHoldArgument) == 0) return HoldUntilReleased();
    int started = StartHolder();
    if (started == 0) PrintEveryFileDone(argc, argv);
    return started;
}
