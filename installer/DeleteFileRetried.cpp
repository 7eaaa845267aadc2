#include "DeleteFileRetried.h"

#include <windows.h>

namespace {
bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool DeleteOnce(const CStringW& path) {
    ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileW(path) || IsGone(::GetLastError());
}
}  // namespace

// A file that stays keeps the attributes it had (a leftover repacker stays hidden).
bool DeleteFileRetried(const CStringW& path) {
    DWORD attributes = ::GetFileAttributesW(path);
    if (Retried([&] { return DeleteOnce(path); })) return true;
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(path, attributes);
    return false;
}
