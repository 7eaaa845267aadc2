#include "UnityFsBundle.h"

#include "TempFolder.h"
#include "UnityFsWriter.h"
#include "WholeFile.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Nothing to read: a bundle written from nothing has no LZMA block to take properties from.
class NoOriginal : public StoredBytes {
public:
    uint64_t Size() const override { return 0; }
    bool ReadAt(uint64_t, size_t, unsigned char*, CStringA& reason) override {
        reason = "a new bundle has no original";
        return false;
    }
};

class BytesSource : public ByteSource {
public:
    explicit BytesSource(const Bytes& bytes) : m_bytes(bytes) {}
    bool Read(unsigned char* to, size_t want, size_t& got, CStringA&) override {
        got = std::min(want, m_bytes.size() - m_at);
        std::copy(m_bytes.begin() + m_at, m_bytes.begin() + m_at + got, to);
        m_at += got;
        return true;
    }

private:
    const Bytes& m_bytes;
    size_t m_at = 0;
};
}  // namespace

Bytes WriteUnityFsBundle(const std::vector<UnityFsInput>& files, const std::string& engine) {
    UnityFsBundle like = NewUnityFsBundle(*FindUnityFsVersion("UnityFS", 6), 0x43, engine.c_str(),
                                          BlockCompression::Lz4Hc, 131072);
    Bytes data;
    std::vector<UnityFsNode> nodes;
    for (const UnityFsInput& file : files) {
        UnityFsNode node;
        node.offset = data.size();
        node.size = file.bytes.size();
        node.flags = file.serialized ? uint32_t(kUnityFsSerializedNode) : 0u;
        node.path = file.path.c_str();
        nodes.push_back(node);
        data.insert(data.end(), file.bytes.begin(), file.bytes.end());
    }
    TempFolder temp("ostrak-unityfs-bundle");
    const std::string path = temp.File("bundle");
    CFile out;
    if (!out.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite))
        throw std::runtime_error("cannot create " + path);
    NoOriginal original;
    BytesSource source(data);
    CStringA reason;
    bool written = WriteUnityFs(original, like, nodes, data.size(), source, out, (path + "_blocks").c_str(), reason);
    out.Close();
    if (!written) throw std::runtime_error(std::string("the UnityFS writer failed: ") + reason.GetString());
    Bytes bytes;
    if (!ReadWholeFile(path.c_str(), bytes, reason)) throw std::runtime_error(reason.GetString());
    return bytes;
}
