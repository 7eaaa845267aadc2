#pragma once
// A scratch folder for the installation steps' tests, removed afterwards with
// the system's own recursive removal (not the code under test).
#include "CString.h"

#include <windows.h>

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const CStringW& Path() const { return m_path; }
    CStringW operator/(const wchar_t* name) const { return m_path + L"\\" + name; }

private:
    CStringW m_path;
};

void WriteTextFile(const CStringW& path, const char* text);
// The whole file as text; "(missing)" when it cannot be read.
std::string ReadTextFile(const CStringW& path);
bool Exists(const CStringW& path);
DWORD Attributes(const CStringW& path);
// The folder of the running test program, where the build puts sleeper.exe.
CStringW ProgramFolder();
