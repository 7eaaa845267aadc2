/*
 * Tests for an existing folder by its attributes, cutting trailing separators but keeping at least
 * one character.
 */
#include "FileApi.h"

#include <string>

bool FolderExists(const char* path) {
    std::string folder(path);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
