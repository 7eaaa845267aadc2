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

bool IsLeftoverOfThisPatch(const CStringW& folder, const ReplacementFiles& files) {
    DWORD attributes = ::GetFileAttributesW(folder);
    if (!IsHidden(attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    SystemFolderFileSystem system;
    int notYetHidden = 0;
    for (const FolderFileSystem::Entry& entry : system.List(folder)) {
        if (entry.isFolder || entry.isReparsePoint) return false;
        auto file = files.find(FoldedName(entry.name));
        if (file == files.end()) return false;
        CStringW path = folder + L"\\" + entry.name;
        if (!IsHidden(::GetFileAttributesW(path))) {
            if (++notYetHidden > 1) return false;
            continue;
        }
        if (!FileHoldsEntry(path, file->second)) return false;
    }
    return true;
}

bool RemoveLeftover(const CStringW& folder) {
    SystemFolderFileSystem system;
    for (const FolderFileSystem::Entry& entry : system.List(folder)) {
        CStringW path = folder + L"\\" + entry.name;
        ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileRetried(path);
    }
    ::SetFileAttributesW(folder, FILE_ATTRIBUTE_DIRECTORY);
    return ::RemoveDirectoryW(folder) != FALSE;
}
