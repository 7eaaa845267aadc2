#pragma once
// minizip's file functions over a byte buffer in memory, so that the payload
// is written and read without temporary files: the same archive bytes whether
// they end up in a file or inside an installer.
#include <ioapi.h>

#include <cstdint>
#include <vector>

class MemoryZipIo {
public:
    // The buffer is the archive: writes grow or overwrite it, reads come from it.
    explicit MemoryZipIo(std::vector<uint8_t>& bytes);

    // Functions to hand to zipOpen2_64 or unzOpen2_64 (the file name is not used).
    zlib_filefunc64_def* Functions() { return &m_functions; }

    // Stream operations, called through the function table.
    uLong Read(void* buffer, uLong size);
    uLong Write(const void* buffer, uLong size);
    ZPOS64_T Tell() const { return m_position; }
    long Seek(ZPOS64_T offset, int origin);

private:
    std::vector<uint8_t>& m_bytes;
    uint64_t m_position;
    zlib_filefunc64_def m_functions;
};
