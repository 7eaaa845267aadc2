/*
 * Tells whether a folder holds nothing but files of one replacement folder, and deletes such a
 * folder. IsLeftoverOfThisPatch judges the folder's own attributes, then walks down it and looks
 * up each entry by its folded path in the given map; the first entry that does not fit ends the
 * walk. RemoveLeftover makes no such check itself, so it is only for a folder that has passed.
 */
#include "LeftoverFolders.h"

#include "DeleteFileRetried.h"
#include "RemoveFolder.h"

#include <windows.h>

namespace {
bool IsHidden(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}
}  // namespace

std::wstring FoldedName(const CStringW& name) {
    std::wstring folded = name.GetString();
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return folded;
}

namespace {
// The walk below IsLeftoverOfThisPatch: below is the path of folder under
// the replacement folder ("" or "sub\\"), as ReplacementFiles keys it.
bool HoldsOnlyThisPatch(const CStringW& folder, const std::wstring& below, const ReplacementFiles& files,
                        int& notYetHidden) {
    SystemFolderFileSystem system;
    for (const FolderFileSystem::Entry& entry : system.List(folder)) {
        if (entry.isReparsePoint) return false;
        const std::wstring key = below + FoldedName(entry.name);
        const CStringW path = folder + L"\\" + entry.name;
        if (entry.isFolder) {
            // The map is sorted, so the first key at or after the prefix shows whether any file
            // lies under this subfolder: for "cab-level" the first 10 characters of that key must
            // be "cab-level\".
            auto inside = files.lower_bound(key + L"\\");
            if (inside == files.end() || inside->first.compare(0, key.size() + 1, key + L"\\") != 0) return false;
            if (!HoldsOnlyThisPatch(path, key + L"\\", files, notYetHidden)) return false;
            continue;
        }
        auto file = files.find(key);
        if (file == files.end()) return false;
        if (!IsHidden(::GetFileAttributesW(path))) {
            // The count is shared by the whole walk, so two unhidden files in different subfolders
            // fail too. The one let through is not compared, as its content may be incomplete.
            if (++notYetHidden > 1) return false;
            continue;
        }
        if (!FileHoldsEntry(path, file->second)) return false;
    }
    return true;
}

// Depth first; a subfolder is one the walk above found free of reparse points.
void RemoveContents(const CStringW& folder) {
    SystemFolderFileSystem system;
    for (const FolderFileSystem::Entry& entry : system.List(folder)) {
        CStringW path = folder + L"\\" + entry.name;
        // What is skipped here keeps its parent from being empty, so RemoveDirectoryW fails and
        // RemoveLeftover returns false.
        if (entry.isReparsePoint) continue;
        if (entry.isFolder) {
            RemoveContents(path);
            ::SetFileAttributesW(path, FILE_ATTRIBUTE_DIRECTORY);
            ::RemoveDirectoryW(path);
            continue;
        }
        ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileRetried(path);
    }
}
}  // namespace

bool IsLeftoverOfThisPatch(const CStringW& folder, const ReplacementFiles& files) {
    DWORD attributes = ::GetFileAttributesW(folder);
    if (!IsHidden(attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    int notYetHidden = 0;
    return HoldsOnlyThisPatch(folder, std::wstring(), files, notYetHidden);
}

bool RemoveLeftover(const CStringW& folder) {
    RemoveContents(folder);
    ::SetFileAttributesW(folder, FILE_ATTRIBUTE_DIRECTORY);
    return ::RemoveDirectoryW(folder) != FALSE;
}
