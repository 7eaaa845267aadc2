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
    std::vector<unsigned char> content;  // a file's bytes; empty for a folder
    bool readable;                       // false when the file could not be read (held by another program)
};

// Every file and folder under root, by path relative to it, with each file's bytes.
typedef std::map<std::wstring, FileState> FolderSnapshot;
FolderSnapshot TakeSnapshot(const std::wstring& root);
// Every path of before is still there with the same attributes and bytes, and
// nothing is new; the paths in exempt (relative to the snapshot's root, such
// as an archive kept for inspection) may appear, change or go.
void CheckUnchanged(Report& report, const FolderSnapshot& before, const FolderSnapshot& after,
                    const std::vector<std::wstring>& exempt = {});
// The same paths as before, apart from those in exempt (whose contents are checked elsewhere).
void CheckSamePaths(Report& report, const FolderSnapshot& before, const FolderSnapshot& after,
                    const std::vector<std::wstring>& exempt);

// The bytes free to the user on the disk of folder.
ULONGLONG FreeBytes(const std::wstring& folder);
// As the boxes give free room: in tenths of a megabyte, rounded down ("3.0 MB").
std::wstring MegabytesDown(ULONGLONG bytes);
// Fills the disk of folder with the file ballast until free bytes are left.
bool FillDisk(const std::wstring& folder, const std::wstring& ballast, ULONGLONG free, Report& report);

bool ReadWholeFile(const std::wstring& path, std::vector<unsigned char>& bytes);
bool WriteTextFile(const std::wstring& path, const std::string& text);
bool Exists(const std::wstring& path);

// The file at path holds exactly the bytes of the file at expected.
void CheckSameBytes(Report& report, const std::wstring& path, const std::wstring& expected);
// CheckSameBytes, but for a repacker's record ("..._packed"): both name the
// same files by their content. Each file's stamp (its number and time on its
// own disk), and with it the record's own checksum line, differ from one
// folder to another and are left out; so they are in CheckUnchanged.
void CheckSameFile(Report& report, const std::wstring& path, const std::wstring& expected);
void CheckMissing(Report& report, const std::wstring& path);
// The file exists and has all of the attribute bits in mask set.
void CheckHasAttributes(Report& report, const std::wstring& path, DWORD mask);
// The file exists and has exactly these attributes.
void CheckAttributesAre(Report& report, const std::wstring& path, DWORD attributes);
