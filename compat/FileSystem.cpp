#include "FileSystem.h"

#include "CFile.h"
#include "FileApi.h"

#include <string>

// Both callers pass folders that may end with a separator (the repacker's
// replacement folder always does); the platform calls want it gone.
bool FolderExists(const char* path) {
    std::string folder(path);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const char* path) {
    CFile probe;
    if (!probe.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
    probe.Abort();
    return true;
}
