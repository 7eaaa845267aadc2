#pragma once
// CRC-32C (Castagnoli), the checksum of what the repacker writes. Natively
// ISA-L computes it where it is installed; otherwise, where the processor has
// the SSE 4.2 instruction for it, that does (several times faster than the
// disk writes); elsewhere a table does.
#include <cstddef>
#include <cstdint>

// The checksum of length bytes, as a running sum that grows by appending.
class Crc32c {
public:
    void Add(const void* bytes, size_t n);
    // Appends bytes whose own checksum is other, as if Add had seen them.
    void Append(const Crc32c& other);
    uint32_t Value() const { return m_value; }
    uint64_t Length() const { return m_length; }

private:
    uint32_t m_value = 0;
    uint64_t m_length = 0;
};

// A file's size and the CRC-32C of its bytes.
struct FileChecksum {
    uint64_t size = 0;
    uint32_t crc32c = 0;
    bool operator==(const FileChecksum& other) const { return size == other.size && crc32c == other.crc32c; }
    bool operator!=(const FileChecksum& other) const { return !(*this == other); }
};

// The plain functions under the running sum: crc is the checksum so far (0
// before any byte).
uint32_t Crc32cUpdate(uint32_t crc, const void* bytes, size_t n);
// The checksum of A followed by B, from A's, B's and B's length.
uint32_t Crc32cCombine(uint32_t crcA, uint32_t crcB, uint64_t lengthB);
// Whether the instruction is used here; for the tests, which cover both ways.
bool Crc32cInHardware();
// The table's way, whatever the processor has.
uint32_t Crc32cUpdateByTable(uint32_t crc, const void* bytes, size_t n);
