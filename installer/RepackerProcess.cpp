#include "RepackerProcess.h"

#include "RepackProgressText.h"

#include <vector>

namespace {
// How often the wait looks at the output when no message wakes it.
const DWORD kLookIntervalMs = 100;

CStringW FullPath(const CStringW& path) {
    DWORD length = ::GetFullPathNameW(path, 0, nullptr, nullptr);
    if (length == 0) return CStringW();
    std::vector<wchar_t> full(length);
    if (::GetFullPathNameW(path, length, full.data(), nullptr) == 0) return CStringW();
    return CStringW(full.data());
}

CStringW CurrentFolder() {
    DWORD length = ::GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> folder(length + 1);
    if (length == 0 || ::GetCurrentDirectoryW(length + 1, folder.data()) == 0) return CStringW();
    return CStringW(folder.data());
}

class Pipe {
public:
    Pipe() : read(nullptr), write(nullptr) {
        SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
        if (!::CreatePipe(&read, &write, &inheritable, 0)) read = write = nullptr;
        // Only the writing end goes to the repacker.
        if (read) ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    }
    ~Pipe() {
        if (read) ::CloseHandle(read);
        if (write) ::CloseHandle(write);
    }
    HANDLE read;
    HANDLE write;
};
}  // namespace

RepackerProcess::~RepackerProcess() {
    if (m_process) ::CloseHandle(m_process);
    if (m_output) ::CloseHandle(m_output);
}

// The program is named by its full path, and the command line opens with
// that path quoted, so that Windows neither searches for the program nor
// takes the part of a path before a space for another one. The file is let
// go once the process exists (or has failed to), never before.
bool RepackerProcess::Start(HeldProgram& program, const CStringW& arguments) {
    if (!program.IsHeld()) return false;
    CStringW exe = FullPath(program.Path()), folder = CurrentFolder();
    Pipe pipe;
    if (exe.IsEmpty() || folder.IsEmpty() || !pipe.read) return false;
    CStringW commandLine;
    commandLine.Format(L"\"%s\" %s", exe.GetString(), arguments.GetString());
    std::vector<wchar_t> writable(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = pipe.write;
    startup.hStdError = pipe.write;
    PROCESS_INFORMATION started = {};
    BOOL created = ::CreateProcessW(exe, writable.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, folder,
                                    &startup, &started);
    program.Release();
    if (!created) return false;
    ::CloseHandle(started.hThread);
    m_process = started.hProcess;
    m_output = pipe.read;
    pipe.read = nullptr;
    return true;
}

// Reads what the pipe holds without waiting for more. False once the
// repacker's end of it is closed (the run is over) or it cannot be read.
bool RepackerProcess::ReadOutput(RepackerWatcher& watcher) {
    char bytes[4096];
    for (;;) {
        DWORD waiting = 0, read = 0;
        if (!::PeekNamedPipe(m_output, nullptr, 0, nullptr, &waiting, nullptr)) return false;
        if (waiting == 0) return true;
        if (!::ReadFile(m_output, bytes, sizeof bytes, &read, nullptr) || read == 0) return false;
        if (m_progress.Add(bytes, read)) watcher.RepackerAdvanced(m_progress.OverallPercent(m_files));
    }
}

// The wait wakes for the process's end, for any message to the thread, and
// at least every interval for the output.
void RepackerProcess::WaitUntilEnded(RepackerWatcher& watcher) {
    if (!m_process) return;
    bool ended = false;
    while (!ended) {
        DWORD woken = ::MsgWaitForMultipleObjects(1, &m_process, FALSE, kLookIntervalMs, QS_ALLINPUT);
        ended = woken == WAIT_OBJECT_0 || woken == WAIT_FAILED;
        ReadOutput(watcher);
        watcher.WhileRepackerRuns();
    }
    ReadOutput(watcher);  // what it printed last, all in the pipe now
    if (!::GetExitCodeProcess(m_process, &m_exitCode)) m_exitCode = 0;
}
