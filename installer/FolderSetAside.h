#pragma once
// A folder moved out of the installation's way for the whole run and put back
// afterwards as it was. The replacement folder beside the asset file is packed
// whole by the repacker and removed whole after it; a folder of that name that
// was there before (a translator's working folder, the exporter's output) must
// be neither packed nor removed, so it is renamed aside first, beside itself,
// to "<folder>.qimbal-kept" (or "...kept2" and on when that name is taken).
#include "CString.h"

class FolderSetAside {
public:
    explicit FolderSetAside(const CStringW& path) : m_path(path) {}
    ~FolderSetAside() { PutBack(); }

    // Renames whatever is at the path aside. True when the path is free
    // afterwards: nothing was there, or it was moved.
    bool MoveAside();
    // Renames it back. Needs the path free again (the installation's own
    // folder removed); when it is not, the folder stays aside under its name.
    // True when nothing was aside or it went back.
    bool PutBack();
    // The folder aside is gone (it was a leftover of an ended run, removed):
    // nothing goes back.
    void Forget() { m_aside = CStringW(); }
    // Where the folder is while it is aside; empty otherwise.
    const CStringW& AsidePath() const { return m_aside; }
    // The name it has when it is not aside.
    const CStringW& Path() const { return m_path; }

private:
    FolderSetAside(const FolderSetAside&) = delete;
    FolderSetAside& operator=(const FolderSetAside&) = delete;

    CStringW m_path;
    CStringW m_aside;  // empty while nothing is aside
};
