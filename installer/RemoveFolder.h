#pragma once
// The removal of the installation's replacement folder after the repack: it
// deletes, depth first, only what the installation wrote there, and never
// follows a reparse point (a junction or a symbolic link planted in the
// folder while the repacker ran would otherwise lead the removal into the
// folder it points to). Anything else it finds stays, and is named.
#include "CString.h"
#include "WrittenPaths.h"

#include <vector>

// The file-system calls of the removal, apart from it so that a test can
// stand in for a file system with reparse points, which Wine cannot make.
class FolderFileSystem {
public:
    struct Entry {
        CStringW name;
        bool isFolder;
        bool isReparsePoint;
    };
    virtual ~FolderFileSystem() {}
    // The entries of folder, "." and ".." left out; empty when it cannot be read.
    virtual std::vector<Entry> List(const CStringW& folder) = 0;
    // Whether path exists, and whether it is a reparse point.
    virtual bool Exists(const CStringW& path) = 0;
    virtual bool IsReparsePoint(const CStringW& path) = 0;
    virtual bool DeleteOneFile(const CStringW& path) = 0;
    virtual bool RemoveEmptyFolder(const CStringW& path) = 0;
};

// Windows' own.
class SystemFolderFileSystem : public FolderFileSystem {
public:
    std::vector<Entry> List(const CStringW& folder) override;
    bool Exists(const CStringW& path) override;
    bool IsReparsePoint(const CStringW& path) override;
    bool DeleteOneFile(const CStringW& path) override;
    bool RemoveEmptyFolder(const CStringW& path) override;
};

// Deletes the files and folders of written under path (no trailing
// backslash), path itself last. A read-only file stays, and with it its
// folders. left receives every path found that stays, in the order found.
// True when path itself was removed.
bool RemoveFolder(const CStringW& path, const WrittenPaths& written, std::vector<CStringW>& left,
                  FolderFileSystem& fileSystem);
bool RemoveFolder(const CStringW& path, const WrittenPaths& written, std::vector<CStringW>& left);
