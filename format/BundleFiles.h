#pragma once
// A bundle on disk opened for reading: its header read, its body decoded in
// pieces into a scratch file, its directory read from there, and each inner
// file offered as a file object of its own.
#include "BundleBody.h"

#include "CFile.h"

// Decodes the bundle into body, a file open for reading and writing, then
// reads the directory back from it. False with the reason when the bundle is
// damaged or a file cannot be read or written.
bool DecodeBundleFile(CFile& bundle, CFile& body, BundleHeader& header, std::vector<BundleEntry>& entries,
                      CStringA& reason);

// The header and the directory alone, the body decoded only as far as the
// directory reaches: for finding which bundle holds an inner file.
bool ReadBundleDirectoryAlone(CFile& bundle, BundleHeader& header, std::vector<BundleEntry>& entries,
                              CStringA& reason);

// Whether the file is to be read as a bundle: it starts with the signature
// of a bundle of either family and is not a serialized file the asset-file reader accepts (a
// serialized file may start with any bytes; a bundle never reads as one of
// its own size, as its header's sizes lie far past its end).
bool IsBundleFile(CFile& file);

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
