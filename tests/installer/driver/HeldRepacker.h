#pragma once
// Shared by the driver and its stand-in repackers: held-repacker.exe, whose
// file stays held after it has ended, and waiting-repacker.exe, which runs
// until it is let go.

// The driver signals this event when the held file may go, or the waiting
// repacker may end.
const wchar_t kReleaseHeldRepacker[] = L"QimbalDriverReleaseHeldRepacker";
// The waiting repacker signals this event once it runs.
const wchar_t kRepackerRunning[] = L"QimbalDriverRepackerRunning";

