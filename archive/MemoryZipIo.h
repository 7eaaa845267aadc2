#pragma once
// minizip's file functions over a byte buffer in memory, so that the payload
// is written and read without temporary files: the same archive bytes whether
// they end up in a file or inside an installer.
#include <ioapi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class MemoryZipIo {
public:
    // The buffer is the archive: writes grow or overwrite it, reads come from it.
    explicit MemoryZipIo(std::vector<uint8_t>& bytes);
    // Reads only, from bytes that stay where they are (an installer's own
    // resource), so that the archive is never copied; every write fails.
    MemoryZipIo(const uint8_t* bytes, size_t size);

    // Functions to hand to zipOpen2_64 or unzOpen2_64 (the file name is not used).
    zlib_filefunc64_def* Functions() { return &m_functions; }

    // Stream operations, called through the function table.
    uLong Read(void* buffer, uLong size);
    uLong Write(const void* buffer, uLong size);
    ZPOS64_T Tell() const { return m_position; }
    long Seek(ZPOS64_T offset, int origin);

private:
    void SetFunctions();
    const uint8_t* Data() const { return m_growable ? m_growable->data() : m_view; }
    uint64_t Size() const { return m_growable ? m_growable->size() : m_viewSize; }

    std::vector<uint8_t>* m_growable;  // null when reading only
    const uint8_t* m_view;
    uint64_t m_viewSize;
    uint64_t m_position;
    zlib_filefunc64_def m_functions;
};
