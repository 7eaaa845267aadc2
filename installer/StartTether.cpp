/*
 * Ties a process to this program through a kill-on-close job; m_job is non-null only while the
 * limit and the assignment both took effect.
 */
#include "StartTether.h"

namespace {
bool SetKillOnClose(HANDLE job, bool kill) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = kill ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0;
    return ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) != FALSE;
}
}  // namespace

StartTether::StartTether(HANDLE process) : m_job(::CreateJobObjectW(nullptr, nullptr)) {
    if (!m_job) return;
    if (SetKillOnClose(m_job, true) && ::AssignProcessToJobObject(m_job, process)) return;
    ::CloseHandle(m_job);
    m_job = nullptr;
}

StartTether::~StartTether() {
    if (m_job) ::CloseHandle(m_job);
}

// The process stays in the job, which ends nothing any more when it closes.
void StartTether::LetGo() {
    if (!m_job) return;
    // Cleared before the handle closes: closing the last handle with the limit still set would end
    // the process.
    SetKillOnClose(m_job, false);
    ::CloseHandle(m_job);
    m_job = nullptr;
}
