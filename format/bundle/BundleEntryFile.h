#pragma once
// An inner file of a decoded body, of a bundle of either family: whether it
// is a serialized file, and a file object over it.
#include "InnerFile.h"

#include "CFile.h"

// Whether the inner file has the header of a serialized file (formats 9 to
// 22) of its own size.
bool IsSerializedEntry(CFile& body, const BundleEntry& entry);

// One inner file of a decoded body, read through Seek and Read as the asset
// file would be; never written.
class BundleEntryFile : public CFile {
public:
    BundleEntryFile(CFile& body, const BundleEntry& entry) : m_body(body), m_entry(entry) {}

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_entry.size; }
    void Close() override {}
    void Abort() override {}

private:
    CFile& m_body;
    BundleEntry m_entry;
    uint64_t m_position = 0;
};
