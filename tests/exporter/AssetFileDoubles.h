#pragma once
// File objects that stand in for an asset file in the exporter's tests: one
// that counts what is read of it and fails every read of a given byte, as a
// disk with a bad sector does, and one of more than 3 GiB that stores only its two
// ends.
#include "MemoryAssetFile.h"

#include <cstdint>

class WatchedFile : public MemoryAssetFile {
public:
    explicit WatchedFile(const Bytes& bytes) : MemoryAssetFile(bytes) {}

    uint64_t badByte = UINT64_MAX;  // a read that takes the byte at this offset fails
    uint64_t bytesRead = 0;
    UINT largestRead = 0;

    UINT Read(void* buffer, UINT count) override;
};

// The front bytes at offset 0 and the back bytes at backOffset; zeros between
// them and after them, up to length.
class FarFile : public CFile {
public:
    FarFile(const Bytes& front, uint64_t backOffset, const Bytes& back, uint64_t length)
        : m_front(front), m_backOffset(backOffset), m_back(back), m_length(length) {}

    UINT Read(void* buffer, UINT count) override;
    void Write(const void*, UINT) override { throw new CFileException(CFileException::accessDenied); }
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_length; }
    void Close() override {}
    void Abort() override {}

private:
    const Bytes& m_front;
    uint64_t m_backOffset;
    const Bytes& m_back;
    uint64_t m_length;
    uint64_t m_position = 0;
};
