#include "RemoveFolder.h"

#include "CFileFind.h"
#include "Retried.h"

#include <windows.h>

std::vector<FolderFileSystem::Entry> SystemFolderFileSystem::List(const CStringW& folder) {
    std::vector<Entry> entries;
    CStringW pattern;
    pattern.Format(L"%s\\*.*", folder.GetString());
    CFileFind finder;
    BOOL more = finder.FindFile(pattern);
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        entries.push_back(
            Entry{finder.GetFileName(), finder.IsDirectory() != 0, finder.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    }
    finder.Close();
    return entries;
}

bool SystemFolderFileSystem::Exists(const CStringW& path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

bool SystemFolderFileSystem::IsReparsePoint(const CStringW& path) {
    DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

namespace {
// Another program may have the file or folder open for a moment (a scanner
// reading what was just written); a read-only file is refused for good.
bool IsReadOnly(const CStringW& path) {
    DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
}  // namespace

bool SystemFolderFileSystem::DeleteOneFile(const CStringW& path) {
    if (::DeleteFileW(path)) return true;
    if (!IsPassingRefusal(::GetLastError()) || IsReadOnly(path)) return false;
    return Retried([&] { return ::DeleteFileW(path) != FALSE; });
}

bool SystemFolderFileSystem::RemoveEmptyFolder(const CStringW& path) {
    if (::RemoveDirectoryW(path)) return true;
    if (!IsPassingRefusal(::GetLastError())) return false;
    return Retried([&] { return ::RemoveDirectoryW(path) != FALSE; });
}

namespace {
// Removes one entry that the installation wrote; false when it stays.
bool RemoveEntry(const CStringW& path, const FolderFileSystem::Entry& entry, const WrittenPaths& written,
                 std::vector<CStringW>& left, FolderFileSystem& fileSystem) {
    if (entry.isFolder) return RemoveFolder(path, written, left, fileSystem);
    if (fileSystem.DeleteOneFile(path)) return true;
    left.push_back(path);
    return false;
}
}  // namespace

// Attributes stay as they are: a read-only file is kept, and with it every
// folder above it. A reparse point is neither entered nor deleted.
bool RemoveFolder(const CStringW& path, const WrittenPaths& written, std::vector<CStringW>& left,
                  FolderFileSystem& fileSystem) {
    if (!fileSystem.Exists(path)) return false;
    if (fileSystem.IsReparsePoint(path) || !written.Contains(path)) {
        left.push_back(path);
        return false;
    }
    for (const FolderFileSystem::Entry& entry : fileSystem.List(path)) {
        CStringW entryPath;
        entryPath.Format(L"%s\\%s", path.GetString(), entry.name.GetString());
        if (entry.isReparsePoint || !written.Contains(entryPath))
            left.push_back(entryPath);
        else
            RemoveEntry(entryPath, entry, written, left, fileSystem);
    }
    return fileSystem.RemoveEmptyFolder(path);
}

bool RemoveFolder(const CStringW& path, const WrittenPaths& written, std::vector<CStringW>& left) {
    SystemFolderFileSystem system;
    return RemoveFolder(path, written, left, system);
}
