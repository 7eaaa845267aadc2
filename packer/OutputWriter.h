#pragma once
// The one sequential writer of a rebuild. It gathers the many small writes of
// the object walk (objects, padding, length fields) into large writes, and
// keeps the checksum of every byte handed to the file through it, taken as
// each write goes to the file: over large pieces, where the checksum runs
// several times faster than over an object's few kilobytes.
#include "CFile.h"
#include "Crc32c.h"

#include <cstdint>
#include <vector>

class OutputWriter {
public:
    // The buffer starts small and grows up to capacity, so that a small file
    // costs no large buffer.
    explicit OutputWriter(CFile& file, uint32_t capacity = 1u << 20) : m_file(file), m_capacity(capacity), m_used(0) {}

    void Write(const void* bytes, uint32_t n);
    // Writes at once, after what is gathered: for bytes held elsewhere already.
    void WriteThrough(const void* bytes, uint32_t n);
    // Room for n bytes (fewer than the capacity) at the end of what is
    // gathered, to be filled in place: a read of the backup lands there
    // without passing through a buffer of its own. They count once Fill(n).
    unsigned char* Room(uint32_t n);
    void Fill(uint32_t n) { m_used += n; }
    // The checksum of every byte written, in file order.
    const Crc32c& Written() const { return m_written; }
    // Hands what is gathered to the file; raises the file's exception on failure.
    void Flush();
    // Drops what is gathered, for the failure path.
    void Discard() { m_used = 0; }

private:
    void MakeRoom(uint32_t n);
    void WriteCounted(const void* bytes, uint32_t n);

    CFile& m_file;
    std::vector<unsigned char> m_buffer;
    uint32_t m_capacity;
    uint32_t m_used;
    Crc32c m_written;
};
