/*
 * Answers the same file-system questions through the Win32 calls. Files are compared by the
 * identity the volume gives them, and by name within the same parent folder when one of them does
 * not exist yet. Linking falls back to a flushed copy, and its failure paths keep the thread's
 * last error intact for the caller to read.
 */
#include "FileSystem.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
bool Identity(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 asks for metadata only, and FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be
    // opened at all.
    HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BOOL ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return ok != FALSE;
}

// The file index is unique only within one volume, hence the serial number beside its two halves.
bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

CStringA FullPath(const char* path) {
    std::vector<char> buffer(32768);
    DWORD n = GetFullPathNameA(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) return CStringA(path);
    // Trailing separators go, but the three characters of "C:\" stay, as "C:" alone means the
    // current folder of that drive.
    CStringA full(buffer.data());
    while (full.GetLength() > 3 && full[full.GetLength() - 1] == '\\') full.Truncate(full.GetLength() - 1);
    return full;
}

DWORD Attributes(const char* path) { return GetFileAttributesA(path); }
}  // namespace

bool PathExists(const char* path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool CreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }

bool IsLink(const char* path) {
    DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The run-time library's rename never replaces an existing file on Windows.
int RenameFile(const char* from, const char* to) { return std::rename(from, to); }

namespace {
bool FlushToDisk(const char* path) {
    // FlushFileBuffers needs a handle opened for writing.
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BOOL flushed = FlushFileBuffers(handle);
    // Saved before CloseHandle, which may overwrite it.
    DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
    return flushed != FALSE;
}
}  // namespace

// FAT and exFAT have no second names: there the file is copied.
bool LinkOrCopyFile(const char* existing, const char* newName) {
    if (CreateHardLinkA(newName, existing, nullptr)) return true;
    DWORD error = GetLastError();
    // With these errors a copy is not tried: the new name is taken, or the existing file is
    // missing or in use.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || error == ERROR_FILE_NOT_FOUND ||
        error == ERROR_SHARING_VIOLATION)
        return false;
    if (CopyFileA(existing, newName, TRUE) && FlushToDisk(newName)) return true;
    error = GetLastError();
    // ERROR_FILE_EXISTS means that newName was there before the copy and is not ours to delete;
    // after other errors a partial copy may be left and is removed.
    if (error != ERROR_FILE_EXISTS) DeleteFileA(newName);
    SetLastError(error);
    return false;
}

// Windows names compare without regard to case.
bool SameLocation(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION infoA, infoB;
    // When both exist, identity alone decides, so two hard links to one file count as the same
    // location.
    if (Identity(a, infoA) && Identity(b, infoB)) return SameIdentity(infoA, infoB);
    CStringA fullA = FullPath(a), fullB = FullPath(b);
    if (lstrcmpiA(fullA, fullB) == 0) return true;
    int slashA = fullA.ReverseFind('\\'), slashB = fullB.ReverseFind('\\');
    if (lstrcmpiA(fullA.Mid(slashA + 1), fullB.Mid(slashB + 1)) != 0) return false;
    // slash + 1 keeps the separator, so that the parent of "C:\a" is the root "C:\".
    return Identity(fullA.Left(slashA + 1), infoA) && Identity(fullB.Left(slashB + 1), infoB) &&
           SameIdentity(infoA, infoB);
}

bool ListFolderFiles(const char* folder, std::vector<CStringA>& names) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(CStringA(folder) + "*", &found);
    // Nothing found is an empty listing, not a failure.
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}
