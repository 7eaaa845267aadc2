#include "DeleteFileRetried.h"

#include <windows.h>

namespace {
bool IsGone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool DeleteOnce(const CStringW& path) {
    ::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return ::DeleteFileW(path) || IsGone(::GetLastError());
}
}  // namespace

bool DeleteFileRetried(const CStringW& path) {
    for (int attempt = 1; attempt < kDeleteAttempts; ++attempt) {
        if (DeleteOnce(path)) return true;
        ::Sleep(kDeleteIntervalMs);
    }
    return DeleteOnce(path);
}
