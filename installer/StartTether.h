#pragma once
// A process started suspended is tied to this one until it is let run: should
// this program end in between (the player ends it, the system does), the
// process ends with it instead of staying suspended, invisible and holding
// its file, until the next restart. The tie is a job object that ends its
// processes when its last handle closes, which the system does for an ended
// program. Once the process runs it is let go of: the repacker finishes a
// rebuild on its own, should the installer end meanwhile.
#include <windows.h>

class StartTether {
public:
    // Ties process (started suspended, not yet resumed) to this program.
    explicit StartTether(HANDLE process);
    ~StartTether();  // closes the job; a process still tied then ends

    // Whether the tie holds; where the system refuses it (a process that
    // is in a job of its own which allows no other), there is none.
    bool Tied() const { return m_job != nullptr; }
    // The process runs now: the job no longer ends it.
    void LetGo();

private:
    StartTether(const StartTether&) = delete;
    StartTether& operator=(const StartTether&) = delete;

    HANDLE m_job;
};
