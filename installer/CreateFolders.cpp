#include "CreateFolders.h"

#include <windows.h>

namespace {
bool IsFolder(const CStringW& path) {
    DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// One folder of the path: made, or there already. Another program may make it
// between the test and the creation, so a failed creation is checked again.
bool MakeFolder(const CStringW& folder, std::vector<CStringW>& created) {
    if (IsFolder(folder)) return true;
    if (::CreateDirectoryW(folder, nullptr)) {
        created.push_back(folder);
        return true;
    }
    return IsFolder(folder);
}
}  // namespace

bool CreateFoldersUpToLastBackslash(const CStringW& path, std::vector<CStringW>& created) {
    for (int separator = path.Find(L'\\'); separator >= 0; separator = path.Find(L'\\', separator + 1)) {
        if (separator == 0) continue;  // a path from the drive's root: nothing before the first backslash
        if (!MakeFolder(path.Left(separator), created)) return false;
    }
    return true;
}
