#pragma once
// Helpers for the installation steps' tests. Their scratch folder is the one
// temporary-folder helper, which removes it afterwards without the code under
// test; the steps take wide paths.
#include "CString.h"
#include "TempFolder.h"

#include <windows.h>

#include <string>

// The one temporary folder, with its paths in the wide form the steps take.
class ScratchFolder : public TempFolder {
public:
    ScratchFolder() : TempFolder("qimbal-steps") {}
    CStringW Path() const;
    CStringW operator/(const wchar_t* name) const { return Path() + L"\\" + name; }
};

void WriteTextFile(const CStringW& path, const char* text);
void WriteTextFile(const CStringW& path, const std::string& bytes);  // any bytes, zeros too
// The whole file as text; "(missing)" when it cannot be read.
std::string ReadTextFile(const CStringW& path);
bool Exists(const CStringW& path);
DWORD Attributes(const CStringW& path);
// The folder of the running test program, where the build puts sleeper.exe.
CStringW ProgramFolder();
