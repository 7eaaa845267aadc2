#pragma once
// The file-system calls the repacker makes. On Windows they are the platform's
// own; on Linux, small equivalents with the same names and contracts.
#include "WinTypes.h"

// The display title of a file (GetFileTitleA's contract). On Windows comdlg32
// is loaded at the first call, not with the program: nothing but the title
// needs it, and under Wine it brings much of the user interface along.
short FileDisplayTitle(const char* path, char* buffer, unsigned short bufferSize);

#ifdef _WIN32
#define OSTRAK_PATH_SEPARATOR "\\"
#else
#define OSTRAK_PATH_SEPARATOR "/"

#define MOVEFILE_REPLACE_EXISTING 0x1
#define MOVEFILE_WRITE_THROUGH 0x8

// Resolves path against the current folder; "." and ".." components are folded.
// Returns the length written, or the size needed when buffer is too small, 0 on failure.
DWORD GetFullPathNameA(const char* path, DWORD bufferSize, char* buffer, char** filePart);
// The display title: Linux shells show every file name whole, so it is the last component.
short GetFileTitleA(const char* path, char* buffer, unsigned short bufferSize);
// Linux has no hidden or archive attribute; names beginning with a dot are its
// only convention and renaming files for it would break the paths. Accepted, nothing done.
BOOL SetFileAttributesA(const char* path, DWORD attributes);
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
BOOL DeleteFileA(const char* path);
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for anything else
// that exists, INVALID_FILE_ATTRIBUTES for nothing.
DWORD GetFileAttributesA(const char* path);
#endif
