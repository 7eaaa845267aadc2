/*
 * Answers whether folders and files exist, either straight from the disk or through a listing
 * taken once. The listing can only rule a name out: a listed name is still opened on disk, so a
 * file that has since gone is reported as missing. List has to run first for the listing to be of
 * use.
 */
#include "FileSystem.h"

#include "CFile.h"
#include "FileApi.h"

#include <string>

// Both callers pass folders that may end with a separator (the repacker's
// replacement folder always does); the platform calls want it gone.
bool FolderExists(const char* path) {
    std::string folder(path);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // A missing path yields INVALID_FILE_ATTRIBUTES, which has the directory bit set too, so it
    // must be excluded first.
    DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const char* path) {
    CFile probe;
    if (!probe.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
    probe.Abort();
    return true;
}

namespace {
std::string ComparedName(const char* name) {
    std::string compared(name);
#ifdef _WIN32
    for (char& c : compared)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
#endif
    return compared;
}
}  // namespace

bool ListedFolderLookup::List(const char* folder) {
    m_folder = folder;
    m_names.clear();
    std::vector<CStringA> names;
    if (!ListFolderFiles(folder, names)) return false;
    for (const CStringA& name : names) m_names.insert(ComparedName(name));
    return true;
}

bool ListedFolderLookup::FileExists(const char* path) const {
    const size_t folderLength = static_cast<size_t>(m_folder.GetLength());
    // Paths outside the listed folder skip the set and go to the disk.
    if (std::string(path).compare(0, folderLength, m_folder.GetString()) == 0 &&
        m_names.count(ComparedName(path + folderLength)) == 0)
        return false;
    return ::FileExists(path);
}

bool ListedFolderLookup::MayHoldNameStartingWith(const char* folder, const char* prefix) const {
    if (m_folder != folder) return true;
    const std::string compared = ComparedName(prefix);
    // The set is sorted, so the first name not below the prefix decides: with "abc" and "b1"
    // listed, "ab" finds "abc", while "ac" finds "b1" and gives false.
    auto next = m_names.lower_bound(compared);
    return next != m_names.end() && next->compare(0, compared.size(), compared) == 0;
}
