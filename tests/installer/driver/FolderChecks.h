#pragma once
// What the game folder holds before and after a run.
#include "Report.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

struct FileState {
    DWORD attributes;
    ULONGLONG size;
};

// Every file and folder under root, by path relative to it.
typedef std::map<std::wstring, FileState> FolderSnapshot;
FolderSnapshot TakeSnapshot(const std::wstring& root);
void CheckUnchanged(Report& report, const FolderSnapshot& before, const FolderSnapshot& after);

bool ReadWholeFile(const std::wstring& path, std::vector<unsigned char>& bytes);
bool Exists(const std::wstring& path);

// The file at path holds exactly the bytes of the file at expected.
void CheckSameBytes(Report& report, const std::wstring& path, const std::wstring& expected);
void CheckMissing(Report& report, const std::wstring& path);
// The file exists and has all of the attribute bits in mask set.
void CheckHasAttributes(Report& report, const std::wstring& path, DWORD mask);
// The file exists and has exactly these attributes.
void CheckAttributesAre(Report& report, const std::wstring& path, DWORD attributes);
