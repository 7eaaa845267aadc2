#pragma once
// Questions asked of the game folder once a step has failed, to tell the
// player why in terms that do not depend on the words of the system's or the
// repacker's messages.
#include "CString.h"

#include <windows.h>

#include <vector>

// True when another program has path open so that it cannot be rewritten
// (the running game holds its files so).
bool IsHeldByAnotherProgram(const CStringW& path);
// The size of the file at path; 0 when there is none.
ULONGLONG SizeOfFile(const CStringW& path);
// The bytes free to the user on the disk that holds path (a folder or a file).
ULONGLONG FreeBytesAt(const CStringW& path);
// Whether one of the repacker's lines gives error as its cause: in the
// system's own words for it (the repacker and the installer run under the
// same language), or in the words the repacker uses where it has no system
// error (CauseText of cause).
bool RepackerGaveCause(const std::vector<CStringW>& lines, DWORD error, int cause);
// The full length of path, as the system would pass it to a program; 0 when
// it cannot be had.
size_t FullPathLength(const CStringW& path);
