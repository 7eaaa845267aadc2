/*
 * Compares a file with an archive entry by size, then by a CRC-32 computed in pieces of 1 MiB; any
 * failure on the way counts as no match.
 */
#include "FileContentCheck.h"

#include <zlib.h>

#include <vector>

namespace {
const DWORD kChunk = 1 << 20;

bool SizeIs(const CStringW& path, ULONGLONG size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
    return (ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow) == size;
}
}  // namespace

// The size is asked first: a file of another size is told without reading it.
bool FileHoldsEntry(const CStringW& path, const EntryContent& entry) {
    if (!SizeIs(path, entry.size)) return false;
    // Sharing only reading keeps writers out while the checksum is taken.
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<unsigned char> chunk(kChunk);
    uLong crc = crc32(0L, Z_NULL, 0);
    ULONGLONG total = 0;
    DWORD read = 0;
    bool ok = true;
    // At the file's end ReadFile succeeds with 0 bytes, so ok afterwards tells the end from a
    // failed read.
    while ((ok = ::ReadFile(file, chunk.data(), kChunk, &read, nullptr) != FALSE) && read > 0) {
        crc = crc32(crc, chunk.data(), read);
        total += read;
    }
    ::CloseHandle(file);
    // The bytes read are counted again because the file could change between the size query and
    // the opening.
    return ok && total == entry.size && crc == entry.crc;
}
