/*
 * Answers questions about a failed step's files by asking Windows afresh, changing nothing on
 * disk; a query that fails gives false or 0, never an error of its own.
 */
#include "FailureProbe.h"

bool IsHeldByAnotherProgram(const CStringW& path) {
    // Share mode 0 asks for the file alone, so a handle open elsewhere for reading or writing
    // makes this fail.
    HANDLE file = ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    DWORD error = ::GetLastError();
    // A missing file or refused access is not "held".
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

ULONGLONG SizeOfFile(const CStringW& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    return ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Asked of the folder that holds path: a file path itself is no disk root.
ULONGLONG FreeBytesAt(const CStringW& path) {
    CStringW folder = path;
    DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        int separator = path.ReverseFind(L'\\');
        folder = separator > 0 ? path.Left(separator) : CStringW(L".");
    }
    ULARGE_INTEGER available = {}, total = {}, free = {};
    if (!::GetDiskFreeSpaceExW(folder, &available, &total, &free)) return 0;
    // The caller's share, which a disk quota can make smaller than free.
    return available.QuadPart;
}
