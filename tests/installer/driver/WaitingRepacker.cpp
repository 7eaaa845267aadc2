// waiting-repacker.exe: stands in for Ostrak.exe in a test payload (built into
// one by scripts/test.d/installer.sh), as a repacker that is still running
// when a second installer starts. It says that it runs (kRepackerRunning),
// then waits until the driver signals kReleaseHeldRepacker (ten minutes at
// most) and ends with success, having packed nothing, and says so for every
// file.
#include "HeldRepacker.h"
#include "StandInResult.h"

#include <windows.h>

namespace {
const DWORD kLongestWaitMs = 10 * 60 * 1000;
}  // namespace

int wmain(int argc, wchar_t* argv[]) {
    HANDLE running = ::CreateEventW(nullptr, TRUE, FALSE, kRepackerRunning);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, kReleaseHeldRepacker);
    ::SetEvent(running);
    ::WaitForSingleObject(release, kLongestWaitMs);
    PrintEveryFileDone(argc, argv);
    return 0;
}
