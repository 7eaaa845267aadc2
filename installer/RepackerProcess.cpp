#include "RepackerProcess.h"

#include <shellapi.h>

namespace {
const DWORD kWaitIntervalMs = 200;
}  // namespace

RepackerProcess::~RepackerProcess() {
    if (m_process) ::CloseHandle(m_process);
}

bool RepackerProcess::Start(LPCWSTR exe, LPCWSTR parameters) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No error box from the shell: a failed start is reported with the installation's own message.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = exe;
    info.lpParameters = parameters;
    info.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&info)) return false;
    // The shell gives no handle only when it started no process of its own;
    // a run that cannot be watched cannot be awaited, so it counts as not started.
    m_process = info.hProcess;
    return m_process != nullptr;
}

// The executable's file is no sign of the run's end: a scanner or a
// read-only attribute can keep it after the run, and it can be moved away
// during it. Only the process itself can say.
void RepackerProcess::WaitUntilEnded() {
    if (!m_process) return;
    while (::WaitForSingleObject(m_process, kWaitIntervalMs) == WAIT_TIMEOUT) {
    }
    if (!::GetExitCodeProcess(m_process, &m_exitCode)) m_exitCode = 0;
}
