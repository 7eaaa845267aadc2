#pragma once
// Helpers for the installation steps' tests. Their scratch folder is the one
// temporary-folder helper, which removes it afterwards without the code under
// test; the steps take wide paths.
#include "CString.h"
#include "TempFolder.h"

#include <windows.h>

// The wide path of name inside the folder.
CStringW operator/(const TempFolder& folder, const wchar_t* name);

void WriteTextFile(const CStringW& path, const char* text);
bool Exists(const CStringW& path);
DWORD Attributes(const CStringW& path);
// The folder of the running test program, where the build puts sleeper.exe.
CStringW ProgramFolder();
