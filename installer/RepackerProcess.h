#pragma once
// The repacker run by the installation: started from the file the
// installation holds (HeldProgram), by its full path, with a quoted command
// line, the game folder as its current folder and no window; then awaited on
// its process handle while its standard output, read through a pipe, tells
// how far the rebuild is. The wait has no time limit: only the process says
// when the run is over.
#include "HeldProgram.h"
#include "RepackerReport.h"
#include "RepackProgressText.h"

#include <windows.h>

// Whoever shows the run: told each new percentage the repacker prints, and
// called again and again while it runs, often enough to answer a window's
// messages.
class RepackerWatcher {
public:
    virtual ~RepackerWatcher() {}
    virtual void RepackerAdvanced(int percent) = 0;
    virtual void WhileRepackerRuns() = 0;
};

class RepackerProcess {
public:
    RepackerProcess() : m_process(nullptr), m_output(nullptr), m_exitCode(0), m_exitCodeRead(false), m_files(1) {}
    ~RepackerProcess();

    // Starts the held program with the arguments in the current folder and
    // then lets go of the file (the running image keeps it). False when the
    // file is not held or the program did not start. A handle given as
    // shared is handed to the repacker before it runs: it holds what the
    // handle holds until it ends.
    bool Start(HeldProgram& program, const CStringW& arguments, HANDLE shared = INVALID_HANDLE_VALUE);
    // Returns once the run is over; at once when nothing was started.
    void WaitUntilEnded(RepackerWatcher& watcher);
    // True when the repacker was started and ended with exit code 0; an exit
    // code that cannot be read is no success.
    bool Succeeded() const { return m_process != nullptr && m_exitCodeRead && m_exitCode == 0; }
    // What the repacker wrote besides its progress: why a file failed.
    const RepackerReport& Report() const { return m_report; }
    // How many asset files the run packs, each its share of the progress (1 unless said).
    void ExpectFiles(int count) { m_files = count; }
    // The result line of each file, in the order of the arguments.
    const std::vector<RepackResult>& Results() const { return m_progress.Results(); }

private:
    RepackerProcess(const RepackerProcess&) = delete;
    RepackerProcess& operator=(const RepackerProcess&) = delete;

    bool ReadOutput(RepackerWatcher& watcher);
    bool HasGone(bool pipeOpen) const;

    HANDLE m_process;
    HANDLE m_output;  // the pipe's reading end
    RepackProgressReader m_progress;
    RepackerReport m_report;
    DWORD m_exitCode;
    bool m_exitCodeRead;
    int m_files;
};
