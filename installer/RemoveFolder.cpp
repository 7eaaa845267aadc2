#include "RemoveFolder.h"

#include "CFileFind.h"

bool RemoveFolder(CStringW path) {
    CStringW pattern;
    pattern.Format(L"%s\\*.*", path.GetString());
    CFileFind finder;
    BOOL more = finder.FindFile(pattern);
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        CStringW entry;
        entry.Format(L"%s\\%s", path.GetString(), finder.GetFileName().GetString());
        // Attributes stay as they are: a read-only file is kept, and with it every folder above it.
        if (finder.IsDirectory())
            RemoveFolder(entry);
        else
            ::DeleteFileW(entry);
    }
    finder.Close();
    return ::RemoveDirectoryW(path) != 0;
}
