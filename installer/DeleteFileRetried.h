#pragma once
// Deleting a file that the installation wrote, once nothing of ours uses it
// any more. Another program may still hold it for a while (a virus scanner
// reading a new executable), or it may carry a read-only attribute, so the
// deletion clears the attributes and is tried a bounded number of times: the
// installation never waits without end for a file to go.
#include "CString.h"
#include "Retried.h"

// Attempts before giving up, and the pause between two of them.
const int kDeleteAttempts = kRetryAttempts;
const unsigned kDeleteIntervalMs = kRetryIntervalMs;

// True when the file is gone, also when it was never there; false when it
// still exists after every attempt, with the attributes it had before.
bool DeleteFileRetried(const CStringW& path);
