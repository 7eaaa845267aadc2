#include "CFileFind.h"

#include <cwchar>

CFileFind::CFileFind() : m_search(INVALID_HANDLE_VALUE), m_haveNext(false), m_haveCurrent(false), m_next(), m_current() {}

CFileFind::~CFileFind() { Close(); }

BOOL CFileFind::FindFile(LPCWSTR pattern) {
    Close();
    m_search = ::FindFirstFileW(pattern, &m_next);
    m_haveNext = m_search != INVALID_HANDLE_VALUE;
    return m_haveNext;
}

// The system's search runs one match ahead of the current one, so that the
// result can say whether the match just made current is the last.
BOOL CFileFind::FindNextFile() {
    if (!m_haveNext) return FALSE;
    m_current = m_next;
    m_haveCurrent = true;
    m_haveNext = ::FindNextFileW(m_search, &m_next) != 0;
    return m_haveNext;
}

void CFileFind::Close() {
    if (m_search != INVALID_HANDLE_VALUE) ::FindClose(m_search);
    m_search = INVALID_HANDLE_VALUE;
    m_haveNext = false;
    m_haveCurrent = false;
}

CStringW CFileFind::GetFileName() const { return m_haveCurrent ? CStringW(m_current.cFileName) : CStringW(); }

BOOL CFileFind::IsDots() const {
    if (!m_haveCurrent) return FALSE;
    return std::wcscmp(m_current.cFileName, L".") == 0 || std::wcscmp(m_current.cFileName, L"..") == 0;
}

BOOL CFileFind::IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }

BOOL CFileFind::MatchesMask(DWORD mask) const { return m_haveCurrent && (m_current.dwFileAttributes & mask) == mask; }
