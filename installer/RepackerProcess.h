#pragma once
// The repacker run by the installation: started hidden, then awaited. The
// executable cannot be deleted while it runs, so deleting it is retried until
// it succeeds; that both shows the end of the run and removes the program from
// the game folder. The process handle confirms the end and gives the result.
#include <windows.h>

class RepackerProcess {
public:
    RepackerProcess() : m_process(nullptr), m_started(false), m_exitCode(0) {}
    ~RepackerProcess();

    // Starts exe with the parameters, hidden, in the current folder.
    bool Start(LPCWSTR exe, LPCWSTR parameters);
    // Returns once exe is deleted (or gone) and the process has ended.
    void WaitUntilEnded(LPCWSTR exe);
    // True when the repacker was started and reported success (exit code 0).
    bool Succeeded() const { return m_started && m_exitCode == 0; }

private:
    RepackerProcess(const RepackerProcess&) = delete;
    RepackerProcess& operator=(const RepackerProcess&) = delete;

    HANDLE m_process;
    bool m_started;
    DWORD m_exitCode;
};
