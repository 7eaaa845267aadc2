#include "RepackerProcess.h"

#include "RepackProgressText.h"
#include "StartTether.h"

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

// A copy of the handle in the process, which closes it when it ends. It is
// handed over, not inherited: what else the system starts for a console
// program (under Wine, its console host) would inherit it too, and hold it
// after the repacker's end.
void HandOver(HANDLE process, HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return;
    HANDLE copy = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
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
bool RepackerProcess::Start(HeldProgram& program, const CStringW& arguments, HANDLE shared) {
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
    BOOL created = ::CreateProcessW(exe, writable.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                                    nullptr, folder, &startup, &started);
    program.Release();
    if (!created) return false;
    StartTether tether(started.hProcess);
    HandOver(started.hProcess, shared);
    ::ResumeThread(started.hThread);
    tether.LetGo();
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
        m_report.Add(bytes, read);
    }
}

// The wait wakes for the process's end, for any message to the thread, and
// at least every interval for the output. A wait that fails says nothing
// about the repacker, which may still be writing the asset file: the run is
// over only when the process says so, or, should the system not tell even
// that, once the repacker's end of the pipe has closed and no exit code is
// to be had (its process is gone).
void RepackerProcess::WaitUntilEnded(RepackerWatcher& watcher) {
    if (!m_process) return;
    bool ended = false;
    while (!ended) {
        DWORD woken = ::MsgWaitForMultipleObjects(1, &m_process, FALSE, kLookIntervalMs, QS_ALLINPUT);
        if (woken == WAIT_FAILED) ::Sleep(kLookIntervalMs);
        bool pipeOpen = ReadOutput(watcher);
        ended = woken == WAIT_OBJECT_0 || (woken == WAIT_FAILED && HasGone(pipeOpen));
        watcher.WhileRepackerRuns();
    }
    ReadOutput(watcher);  // what it printed last, all in the pipe now
    m_exitCodeRead = ::GetExitCodeProcess(m_process, &m_exitCode) != FALSE && m_exitCode != STILL_ACTIVE;
}

// After a failed wait: the process has ended when it has an exit code, or when
// neither it nor its output can be reached any more.
bool RepackerProcess::HasGone(bool pipeOpen) const {
    DWORD code = 0;
    if (::GetExitCodeProcess(m_process, &code)) return code != STILL_ACTIVE;
    return !pipeOpen;
}
