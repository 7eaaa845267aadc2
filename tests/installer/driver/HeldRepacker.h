#pragma once
// Shared by the driver and held-repacker.exe, the stand-in repacker whose
// file stays held after it has ended.

// The driver signals this event when the held file may go.
const wchar_t kReleaseHeldRepacker[] = L"QimbalDriverReleaseHeldRepacker";
