#include "UnityFsContainer.h"

#include "BundleFileStreams.h"
#include "DecimalText.h"
#include "FileReadAt.h"
#include "Refusal.h"
#include "UnityFsWriter.h"

#include <algorithm>
#include <numeric>

bool FileStoredBytes::ReadAt(uint64_t offset, size_t length, unsigned char* to, CStringA& reason) {
    // ReadFileAt counts in 32 bits; the reader asks for a block at most.
    for (size_t done = 0; done < length;) {
        uint32_t piece = uint32_t(std::min<size_t>(length - done, 1u << 30));
        if (!ReadFileAt(m_file, offset + done, piece, to + done, reason)) {
            reason = "the bundle could not be read: " + reason;
            return false;
        }
        done += piece;
    }
    return true;
}

bool UnityFsContainer::Decode(CFile& bundle, CFile& body, std::vector<BundleEntry>& entries, CStringA& reason) {
    FileStoredBytes stored(bundle);
    if (!ReadUnityFsBundle(stored, m_bundle, reason)) return false;
    FileByteSink sink(body, "the bundle's decoded data could not be written to the scratch file");
    if (!DecodeUnityFsData(stored, m_bundle, sink, reason)) return false;
    m_body = &body;
    entries.clear();
    for (const UnityFsNode& node : m_bundle.info.nodes) {
        BundleEntry entry;
        entry.name = node.path;
        entry.offset = node.offset;
        entry.size = node.size;
        entries.push_back(entry);
    }
    return true;
}

// The directory is in the block info, which is read and decoded alone.
bool UnityFsContainer::ReadInnerNames(CFile& bundle, std::vector<CStringA>& names, CStringA& reason) {
    FileStoredBytes stored(bundle);
    if (!ReadUnityFsBundle(stored, m_bundle, reason)) return false;
    names.clear();
    for (const UnityFsNode& node : m_bundle.info.nodes) names.push_back(node.path);
    return true;
}

bool UnityFsContainer::ReadHeader(CFile& bundle, CStringA& reason) {
    std::vector<unsigned char> start(size_t(std::min<uint64_t>(bundle.GetLength(), 1024)));
    return ReadFileAt(bundle, 0, uint32_t(start.size()), start.data(), reason) &&
           ReadUnityFsHeader(ImageView(start.data(), start.size()), bundle.GetLength(), m_bundle.header, reason);
}

CStringA UnityFsContainer::Identity() const {
    const UnityFsHeader& h = m_bundle.header;
    return CStringA(h.version->signature) + " " + DecimalText(h.version->container) + ", " + h.playerVersion + ", " +
           h.engineVersion;
}

// The nodes keep their order and the bytes between them; the pieces of the
// data follow in the order of the offsets.
bool UnityFsContainer::LayOut(const std::vector<BundleEntry>& decoded, std::vector<BundleEntry>& rebuilt,
                              CStringA& reason) {
    const std::vector<UnityFsNode>& original = m_bundle.info.nodes;
    m_nodes = original;
    for (size_t i = 0; i < m_nodes.size(); ++i) m_nodes[i].size = rebuilt[i].size;
    if (!LayOutUnityFsNodes(original, m_nodes, UnityFsDataSize(m_bundle.info), m_dataSize, reason)) return false;
    std::vector<size_t> order(original.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return original[a].offset < original[b].offset; });
    m_pieces.clear();
    uint64_t originalEnd = 0;
    for (size_t i : order) {
        m_pieces.push_back(Piece{SIZE_MAX, originalEnd, original[i].offset - originalEnd});
        m_pieces.push_back(Piece{i, 0, m_nodes[i].size});
        originalEnd = original[i].offset + original[i].size;
    }
    m_pieces.push_back(Piece{SIZE_MAX, originalEnd, UnityFsDataSize(m_bundle.info) - originalEnd});
    for (size_t i = 0; i < rebuilt.size(); ++i) rebuilt[i].offset = m_nodes[i].offset;
    (void)decoded;
    return true;
}

namespace {
// The rebuilt data from its start: each piece in turn.
class PieceStream : public ByteSource {
public:
    PieceStream(const std::vector<UnityFsContainer::Piece>& pieces, CFile& body, BundleInnerFiles& files)
        : m_pieces(pieces), m_body(body), m_files(files) {}
    bool Read(unsigned char* to, size_t want, size_t& got, CStringA& reason) override {
        got = 0;
        while (m_index < m_pieces.size() && m_at == m_pieces[m_index].length) {
            ++m_index;
            m_at = 0;
        }
        if (m_index == m_pieces.size()) return true;
        const UnityFsContainer::Piece& piece = m_pieces[m_index];
        uint32_t n = uint32_t(std::min<uint64_t>({want, piece.length - m_at, 1u << 20}));
        bool read = piece.node == SIZE_MAX ? ReadFileAt(m_body, piece.from + m_at, n, to, reason)
                                           : m_files.Read(piece.node, m_at, n, to, reason);
        if (!read) return false;
        m_at += n;
        got = n;
        return true;
    }

private:
    const std::vector<UnityFsContainer::Piece>& m_pieces;
    CFile& m_body;
    BundleInnerFiles& m_files;
    size_t m_index = 0;
    uint64_t m_at = 0;
};
}  // namespace

bool UnityFsContainer::Write(CFile& original, const std::vector<BundleEntry>& rebuilt, BundleInnerFiles& files,
                             CFile& out, const CStringA& scratchPath, CStringA& reason) {
    if (!m_body || m_nodes.size() != rebuilt.size()) return Refuse(reason, "the bundle was not laid out for writing");
    FileStoredBytes stored(original);
    PieceStream data(m_pieces, *m_body, files);
    return WriteUnityFs(stored, m_bundle, m_nodes, m_dataSize, data, out, scratchPath, reason);
}
