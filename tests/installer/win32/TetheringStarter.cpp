// tethering-starter <program> <resume: 0 or 1>: starts program suspended and
// tied (StartTether), resumes and lets it go when told, and then ends at
// once, as an installer ended right after its start of the repacker would:
// its exit code is the program's process id.
#include "StartTether.h"

#include <windows.h>

#include <string>
#include <vector>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 3) return 0;
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\" 60000 0";
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(argv[1], writable.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                          nullptr, nullptr, &startup, &started))
        return 0;
    StartTether tether(started.hProcess);
    if (!tether.Tied()) return 0;
    if (argv[2][0] == L'1') {
        ::ResumeThread(started.hThread);
        tether.LetGo();
    }
    // Ended, not returned from: no destructor runs, as for a program the player ends.
    ::ExitProcess(started.dwProcessId);
}
