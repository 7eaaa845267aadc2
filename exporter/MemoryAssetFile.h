#pragma once
// An asset file held in memory, behind the file object that the exporter
// reads: the tests and the fuzzer hand the exporter their bytes this way, and
// it reads them as it reads a file on disk, through Seek and Read.
#include "Bytes.h"
#include "CFile.h"

class MemoryAssetFile : public CFile {
public:
    // The bytes stay the caller's and must outlive the file object.
    explicit MemoryAssetFile(const Bytes& bytes) : m_bytes(bytes) {}

    UINT Read(void* buffer, UINT count) override;
    // Never written: a write is refused as a read-only file's would be.
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_bytes.size(); }
    void Close() override {}
    void Abort() override {}

    uint64_t Position() const { return m_position; }

private:
    const Bytes& m_bytes;
    uint64_t m_position = 0;
};
