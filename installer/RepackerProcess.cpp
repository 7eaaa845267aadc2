#include "RepackerProcess.h"

#include <shellapi.h>

namespace {
const DWORD kWaitIntervalMs = 200;

bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }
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
    m_started = ::ShellExecuteExW(&info) != FALSE;
    m_process = m_started ? info.hProcess : nullptr;
    return m_started;
}

void RepackerProcess::WaitUntilEnded(LPCWSTR exe) {
    // A vanished executable cannot be deleted any more; the process handle then
    // tells when the run is over.
    while (!::DeleteFileW(exe) && !IsGone(::GetLastError())) ::Sleep(kWaitIntervalMs);
    if (!m_process) return;  // not started, or started without a handle: nothing more to learn
    ::WaitForSingleObject(m_process, INFINITE);
    if (!::GetExitCodeProcess(m_process, &m_exitCode)) m_exitCode = 0;
}
