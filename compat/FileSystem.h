#pragma once
// The file-system questions and steps of both programs, one definition each
// over the platform's own calls.
#include "CString.h"

#include <set>
#include <string>
#include <vector>

// True when path names an existing folder; a trailing separator is allowed.
bool FolderExists(const char* path);
// True when anything exists under path, a dangling link included.
bool PathExists(const char* path);
// True when path names a file that can be opened for reading.
bool FileExists(const char* path);
bool CreateFolder(const char* path);
// A symbolic link (Linux) or reparse point (Windows): never written through.
bool IsLink(const char* path);
// True when both paths name the same file: the same file identity if both
// exist, else the same name in the same folder.
bool SameLocation(const char* a, const char* b);
// Renames a file, never over an existing one; 0 on success, as rename returns.
int RenameFile(const char* from, const char* to);
// Gives existing's file the second name newName (never over an existing
// file), so that it stands under both; where the file system has no second
// names, newName becomes a copy that is on the disk before this returns.
// False on failure, which LastFileError() then tells.
bool LinkOrCopyFile(const char* existing, const char* newName);
// The names of the files (not the folders) directly in folder, which ends
// with a separator, in no particular order. False when it cannot be listed.
bool ListFolderFiles(const char* folder, std::vector<CStringA>& names);

// The two questions a rebuild asks about its replacement folder, behind an
// interface: the disk answers them for the programs, an in-memory folder for
// the fuzzer.
class FileLookup {
public:
    virtual ~FileLookup() {}
    virtual bool FolderExists(const char* path) const = 0;
    virtual bool FileExists(const char* path) const = 0;
    // False only when no file in folder, which ends with a separator, can
    // have a name that begins with prefix; true where that is not known.
    virtual bool MayHoldNameStartingWith(const char* folder, const char* prefix) const {
        (void)folder;
        (void)prefix;
        return true;
    }
};

class DiskLookup : public FileLookup {
public:
    bool FolderExists(const char* path) const override { return ::FolderExists(path); }
    bool FileExists(const char* path) const override { return ::FileExists(path); }
};

// The disk's answers, with the folder listed once: a name not in the listing
// costs no call, a listed one is asked of the disk as DiskLookup asks. For a
// look-up per object against a folder of few files. Names compare as the
// platform's file system compares them (on Windows without case, ASCII only).
class ListedFolderLookup : public FileLookup {
public:
    // folder ends with a separator. False when it cannot be listed.
    bool List(const char* folder);
    bool FolderExists(const char* path) const override { return ::FolderExists(path); }
    bool FileExists(const char* path) const override;
    bool MayHoldNameStartingWith(const char* folder, const char* prefix) const override;

private:
    CStringA m_folder;
    std::set<std::string> m_names;  // as the platform compares them
};
