#pragma once
// The file finder under the class library's name (Windows, wide strings):
// FindFile starts a search; each FindNextFile makes the next match current
// and says whether another follows it.
#include "CString.h"

#include <windows.h>

class CFileFind {
public:
    CFileFind();
    ~CFileFind();

    // TRUE when the pattern matches at least one name; no match is current yet.
    BOOL FindFile(LPCWSTR pattern = L"*.*");
    // Makes the next match current; FALSE when it was the last one.
    BOOL FindNextFile();
    void Close();

    CStringW GetFileName() const;
    BOOL IsDots() const;
    BOOL IsDirectory() const;
    // Whether the current match has every attribute of mask.
    BOOL MatchesMask(DWORD mask) const;

private:
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    HANDLE m_search;
    bool m_haveNext;
    bool m_haveCurrent;
    WIN32_FIND_DATAW m_next;
    WIN32_FIND_DATAW m_current;
};
