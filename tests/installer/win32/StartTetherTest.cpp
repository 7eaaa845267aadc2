// A program that ends right after it started the repacker suspended leaves
// no suspended repacker behind; one that let it run leaves it running.
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {
// Runs the starter to its end; the process id it started, or 0.
DWORD RunStarter(bool resume) {
    CStringW starter = ProgramFolder() + L"\\tethering-starter.exe", sleeper = ProgramFolder() + L"\\sleeper.exe";
    CStringW commandLine = L"\"" + starter + L"\" \"" + sleeper + L"\" " + (resume ? L"1" : L"0");
    std::vector<wchar_t> writable(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!::CreateProcessW(starter, writable.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &started))
        return 0;
    ::WaitForSingleObject(started.hProcess, 30000);
    DWORD code = 0;
    ::GetExitCodeProcess(started.hProcess, &code);
    ::CloseHandle(started.hProcess);
    ::CloseHandle(started.hThread);
    return code;
}

TEST(StartTetherTest, ASuspendedProgramEndsWithItsStarterAndARunningOneDoesNot) {
    for (bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "let run" : "never resumed");
        DWORD id = RunStarter(resume);
        ASSERT_NE(id, 0u) << "the starter could not start and tie the program";
        HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
        // A process gone for good may not even open.
        bool ended = process == nullptr || ::WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
        EXPECT_EQ(ended, !resume);
        if (process) {
            ::TerminateProcess(process, 1);
            ::CloseHandle(process);
        }
    }
}
}  // namespace
