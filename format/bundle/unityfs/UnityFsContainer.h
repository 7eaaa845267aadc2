#pragma once
// UnityFS bundles behind the container interface: UnityFsReader decodes the
// blocks into the body, UnityFsWriter writes them again; the nodes are the
// inner files, the bytes between them (padding) kept from the original.
#include "InnerFileContainer.h"
#include "UnityFsReader.h"

class UnityFsContainer : public InnerFileContainer {
public:
    bool Decode(CFile& bundle, CFile& body, std::vector<BundleEntry>& entries, CStringA& reason) override;
    bool ReadHeader(CFile& bundle, CStringA& reason) override;
    bool ReadInnerNames(CFile& bundle, std::vector<CStringA>& names, CStringA& reason) override;
    CStringA Identity() const override;
    bool LayOut(const std::vector<BundleEntry>& decoded, std::vector<BundleEntry>& rebuilt, CStringA& reason) override;
    bool Write(CFile& original, const std::vector<BundleEntry>& rebuilt, BundleInnerFiles& files, CFile& out,
               const CStringA& scratchPath, CStringA& reason) override;
    const UnityFsBundle& Bundle() const { return m_bundle; }

    // One run of the rebuilt data: an inner file, or original bytes of the body (what lies between nodes).
    struct Piece {
        size_t node;        // SIZE_MAX: from the body
        uint64_t from;      // in the body, for a run of original bytes
        uint64_t length;
    };

private:
    UnityFsBundle m_bundle;
    CFile* m_body = nullptr;
    std::vector<Piece> m_pieces;
    std::vector<UnityFsNode> m_nodes;
    uint64_t m_dataSize = 0;
};

// A file on disk as the stored bytes UnityFsReader reads.
class FileStoredBytes : public StoredBytes {
public:
    explicit FileStoredBytes(CFile& file) : m_file(file), m_size(file.GetLength()) {}
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, size_t length, unsigned char* to, CStringA& reason) override;

private:
    CFile& m_file;
    uint64_t m_size;
};
