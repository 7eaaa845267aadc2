#pragma once
// The repacker run by the installation: started hidden, then awaited. Its
// process handle tells when the run is over and how it ended; only then is
// its executable removed from the game folder.
#include <windows.h>

class RepackerProcess {
public:
    RepackerProcess() : m_process(nullptr), m_exitCode(0) {}
    ~RepackerProcess();

    // Starts exe with the parameters, hidden, in the current folder. False
    // when it did not start, or started in a way that gives no handle to watch.
    bool Start(LPCWSTR exe, LPCWSTR parameters);
    // Returns once the run is over, looking every 200 ms; at once when nothing was started.
    void WaitUntilEnded();
    // True when the repacker was started and ended with exit code 0.
    bool Succeeded() const { return m_process != nullptr && m_exitCode == 0; }

private:
    RepackerProcess(const RepackerProcess&) = delete;
    RepackerProcess& operator=(const RepackerProcess&) = delete;

    HANDLE m_process;
    DWORD m_exitCode;
};
