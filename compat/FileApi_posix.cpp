/*
 * Carries out Windows-named file calls with POSIX ones and keeps no state between them. Paths are
 * resolved as text, with the system asked only for the current folder. The calls that change files
 * report through their return value, and copying and moving divide the work of getting data to
 * disk: the copy flushes the file's contents, the move at most the folder entry.
 */
#include "FileApi.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string CurrentFolder() {
    std::vector<char> buf(PATH_MAX);
    if (!getcwd(buf.data(), buf.size())) return std::string();
    return std::string(buf.data());
}

// Folds "." and ".." and repeated separators, as the Windows call does, without
// asking the file system (the path need not exist).
std::string FoldComponents(const std::string& absolute) {
    std::vector<std::string> parts;
    size_t i = 0;
    // The bound includes size() so that the last component is taken too; substr at exactly size()
    // gives an empty part, which is dropped. "/a/./b/../c/" leaves a and c, and becomes "/a/c/".
    while (i <= absolute.size()) {
        size_t j = absolute.find('/', i);
        if (j == std::string::npos) j = absolute.size();
        std::string part = absolute.substr(i, j - i);
        if (part == "..") {
            // At the root there is nothing to go up from, so "/../x" becomes "/x".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    if (out.empty()) out = "/";
    if (!absolute.empty() && absolute.back() == '/' && out != "/") out += "/";
    return out;
}

// Only b's close can turn success into failure: it is the written file, and a late write error may
// surface there. A negative descriptor is skipped.
BOOL CloseBoth(int a, int b, bool ok) {
    if (a >= 0) close(a);
    if (b >= 0 && close(b) != 0) ok = false;
    return ok ? TRUE : FALSE;
}

// "x" syncs ".", "/x" syncs "/", and "/a/x" syncs "/a".
void SyncFolderOf(const char* path) {
    std::string folder(path);
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

DWORD GetFullPathNameA(const char* path, DWORD bufferSize, char* buffer, char** filePart) {
    if (!path || !*path) return 0;
    std::string full = path[0] == '/' ? std::string(path) : CurrentFolder() + "/" + path;
    full = FoldComponents(full);
    // The size needed counts the terminator, the length on success does not: a 10-character path
    // needs 11 bytes, so a result not below bufferSize means nothing was written.
    if (full.size() + 1 > bufferSize) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart) {
        char* slash = std::strrchr(buffer, '/');
        *filePart = (slash && slash[1]) ? slash + 1 : nullptr;
    }
    return static_cast<DWORD>(full.size());
}

short GetFileTitleA(const char* path, char* buffer, unsigned short bufferSize) {
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    size_t n = std::strlen(name);
    if (n == 0) return -1;
    if (n + 1 > bufferSize) return static_cast<short>(n + 1);
    std::memcpy(buffer, name, n + 1);
    return 0;
}

short FileDisplayTitle(const char* path, char* buffer, unsigned short bufferSize) {
    return GetFileTitleA(path, buffer, bufferSize);
}

BOOL SetFileAttributesA(const char* path, DWORD) {
    struct stat st;
    return stat(path, &st) == 0 ? TRUE : FALSE;
}

BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists) {
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return FALSE;
    // O_EXCL makes the check and the creation one step.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    int out = open(to, flags, 0644);
    if (out < 0) return CloseBoth(in, -1, false);
    std::vector<char> buf(1 << 20);
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return CloseBoth(in, out, false);
        if (n == 0) break;
        // write may take fewer bytes than asked, so the rest is offered again from done.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return CloseBoth(in, out, false);
            done += w;
        }
    }
    // The argument is evaluated first, so the flush comes before the close.
    return CloseBoth(in, out, fsync(out) == 0);
}

BOOL DeleteFileA(const char* path) {
    struct stat st;
    // lstat judges a link itself, so a link to a folder can be deleted.
    if (lstat(path, &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
    return unlink(path) == 0 ? TRUE : FALSE;
}

// The caller has flushed the file it moves; with MOVEFILE_WRITE_THROUGH the
// folder's new entry goes to the disk too before the call returns.
BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
    struct stat st;
    // rename replaces an existing file by itself, hence the refusal beforehand.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && stat(to, &st) == 0) return FALSE;
    if (std::rename(from, to) != 0) return FALSE;
    if (flags & MOVEFILE_WRITE_THROUGH) SyncFolderOf(to);
    return TRUE;
}

DWORD GetFileAttributesA(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
