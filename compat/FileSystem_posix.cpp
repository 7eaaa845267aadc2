#include "FileSystem.h"

#include "FileApi.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool Identity(const char* path, struct stat& info) { return ::stat(path, &info) == 0; }

CStringA FullPath(const char* path) {
    std::vector<char> buffer(32768);
    DWORD n = GetFullPathNameA(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) return CStringA(path);
    CStringA full(buffer.data());
    while (full.GetLength() > 1 && full[full.GetLength() - 1] == '/') full.Truncate(full.GetLength() - 1);
    return full;
}

CStringA Parent(const CStringA& fullPath) {
    int slash = fullPath.ReverseFind('/');
    return slash <= 0 ? CStringA("/") : fullPath.Left(slash);
}
}  // namespace

bool PathExists(const char* path) {
    struct stat info;
    return ::lstat(path, &info) == 0;
}

bool CreateFolder(const char* path) { return ::mkdir(path, 0777) == 0; }

bool IsLink(const char* path) {
    struct stat info;
    return ::lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

// One atomic step that refuses an existing target. Two steps (link, then
// unlink) would leave, if killed between them, the asset file and its backup
// as one file, which the next pack empties when it recreates the asset file:
// they remain only for file systems without the atomic step.
int RenameFile(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from, to) != 0) return -1;
    if (::unlink(from) != 0) {
        ::unlink(to);
        return -1;
    }
    return 0;
}

// The copy (CopyFileA) flushes what it wrote.
bool LinkOrCopyFile(const char* existing, const char* newName) {
    if (::link(existing, newName) == 0) return true;
    if (errno == EEXIST || errno == ENOENT) return false;
    if (CopyFileA(existing, newName, TRUE)) return true;
    const int error = errno;
    if (error != EEXIST) ::unlink(newName);
    errno = error;
    return false;
}

bool SameLocation(const char* a, const char* b) {
    struct stat infoA, infoB;
    if (Identity(a, infoA) && Identity(b, infoB)) return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    CStringA fullA = FullPath(a), fullB = FullPath(b);
    if (fullA == fullB) return true;
    CStringA nameA = fullA.Mid(fullA.ReverseFind('/') + 1), nameB = fullB.Mid(fullB.ReverseFind('/') + 1);
    if (nameA != nameB) return false;
    CStringA parentA = Parent(fullA), parentB = Parent(fullB);
    return Identity(parentA, infoA) && Identity(parentB, infoB) && infoA.st_dev == infoB.st_dev &&
           infoA.st_ino == infoB.st_ino;
}

bool ListFolderFiles(const char* folder, std::vector<CStringA>& names) {
    DIR* listing = ::opendir(folder);
    if (!listing) return false;
    while (const dirent* entry = ::readdir(listing)) {
        CStringA path = CStringA(folder) + entry->d_name;
        struct stat info;
        if (::stat(path, &info) == 0 && S_ISREG(info.st_mode)) names.push_back(entry->d_name);
    }
    ::closedir(listing);
    return true;
}
