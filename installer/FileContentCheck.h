#pragma once
// Whether a file on disk holds what an archive entry would write there, told
// by its size and CRC-32, as the archive records them.
#include "CString.h"

#include <windows.h>

struct EntryContent {
    ULONGLONG size;
    DWORD crc;
};

// False also when the file cannot be read.
bool FileHoldsEntry(const CStringW& path, const EntryContent& entry);
