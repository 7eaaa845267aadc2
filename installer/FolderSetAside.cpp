#include "FolderSetAside.h"

#include "KeptOriginals.h"
#include "Retried.h"

#include <windows.h>

namespace {
// Enough names for every aside that interrupted installations could leave.
const int kAsideNames = 100;

bool IsTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

CStringW AsideName(const CStringW& path, int number) { return KeptOriginals::AsidePath(path, number); }
}  // namespace

bool FolderSetAside::MoveAside() {
    if (!m_aside.IsEmpty()) return true;
    if (::GetFileAttributesW(m_path) == INVALID_FILE_ATTRIBUTES) {
        DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // An aside that an interrupted installation left is never renamed over
    // or taken back: whose the folder at the path is now cannot be told.
    for (int number = 1; number <= kAsideNames; ++number) {
        CStringW aside = AsideName(m_path, number);
        if (::MoveFileExW(m_path, aside, 0)) {
            m_aside = aside;
            return true;
        }
        if (!IsTaken(::GetLastError())) return false;
    }
    return false;
}

// A scanner still reading a file of the folder refuses the rename for a moment.
bool FolderSetAside::PutBack() {
    if (m_aside.IsEmpty()) return true;
    bool back = ::MoveFileExW(m_aside, m_path, 0) ||
                (IsPassingRefusal(::GetLastError()) && Retried([&] { return ::MoveFileExW(m_aside, m_path, 0) != FALSE; }));
    if (!back) return false;
    m_aside = CStringW();
    return true;
}
