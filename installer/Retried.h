#pragma once
// A file operation that another program can refuse for a moment: a virus
// scanner opens every file just written or closed and holds it for a while.
// Such an operation is tried again and again for a few seconds in all before
// it counts as failed; the installation never waits without end.
#include <windows.h>

// Attempts before giving up, and the pause between two of them: five seconds in all.
const int kRetryAttempts = 25;
const unsigned kRetryIntervalMs = 200;

// The refusals that pass: another program has the file open (or, for a file
// being deleted, has not yet closed it).
inline bool IsPassingRefusal(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

// True as soon as attempt() is; false when every attempt failed.
template <typename Attempt>
bool Retried(Attempt attempt) {
    for (int i = 1; i <= kRetryAttempts; ++i) {
        if (attempt()) return true;
        if (i < kRetryAttempts) ::Sleep(kRetryIntervalMs);
    }
    return false;
}
