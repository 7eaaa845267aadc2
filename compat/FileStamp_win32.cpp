#include "FileStamp.h"

#include <windows.h>

namespace {
// Only NTFS keeps a file's number and a write time of 100 ns for good: FAT's
// numbers come from the folder entry and its times are 2 seconds apart.
bool KeepsStampsFaithfully(HANDLE handle) {
    wchar_t name[MAX_PATH + 1] = {};
    return GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1) &&
           lstrcmpiW(name, L"NTFS") == 0;
}

uint64_t Join(DWORD high, DWORD low) { return (uint64_t(high) << 32) | low; }
}  // namespace

FileStamp StampOfFile(const char* path) {
    FileStamp stamp;
    HANDLE handle = CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        KeepsStampsFaithfully(handle)) {
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.file = Join(info.nFileIndexHigh, info.nFileIndexLow);
        stamp.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
        stamp.modified = Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
        stamp.known = true;
    }
    CloseHandle(handle);
    return stamp;
}
