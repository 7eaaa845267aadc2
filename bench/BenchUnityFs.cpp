// ostrak-bench-unityfs <serialized file> lz4hc|lzma <bundle>: wraps a large
// serialized file in a UnityFS bundle through the product's writer: LZ4HC
// blocks of 128 KiB (container 7, as a data.unity3d of 2020.x), or one LZMA
// block (container 6, as an asset bundle of 2017.x) with the engine's usual
// properties (lc 3, lp 0, pb 2, a 512 KiB dictionary). The bundle's data is
// the serialized file itself, which lz4 and xz then compress alone.
#include "FileReadAt.h"
#include "UnityFsWriter.h"

#include <cstdio>
#include <cstring>

namespace {
// A new bundle has no original; its one LZMA block takes these properties.
class EngineProperties : public StoredBytes {
public:
    uint64_t Size() const override { return 5; }
    bool ReadAt(uint64_t, size_t length, unsigned char* to, CStringA& reason) override {
        static const unsigned char properties[5] = {0x5d, 0x00, 0x00, 0x08, 0x00};
        if (length > 5) {
            reason = "the properties are all there is";
            return false;
        }
        std::memcpy(to, properties, length);
        return true;
    }
};

class FileSource : public ByteSource {
public:
    explicit FileSource(CFile& file) : m_file(file) {}
    bool Read(unsigned char* to, size_t want, size_t& got, CStringA& reason) override {
        got = size_t(std::min<uint64_t>(want, m_file.GetLength() - m_at));
        if (got != 0 && !ReadFileAt(m_file, m_at, uint32_t(got), to, reason)) return false;
        m_at += got;
        return true;
    }

private:
    CFile& m_file;
    uint64_t m_at = 0;
};
}  // namespace

int main(int argc, char* argv[]) {
    const bool lzma = argc == 4 && std::strcmp(argv[2], "lzma") == 0;
    if (argc != 4 || (!lzma && std::strcmp(argv[2], "lz4hc") != 0)) {
        std::fprintf(stderr, "usage: ostrak-bench-unityfs <serialized file> lz4hc|lzma <bundle>\n");
        return 2;
    }
    CFile input, out;
    if (!input.Open(argv[1], CFile::modeRead) || !out.Open(argv[3], CFile::modeCreate | CFile::modeReadWrite)) {
        std::fprintf(stderr, "ostrak-bench-unityfs: cannot open %s or %s\n", argv[1], argv[3]);
        return 1;
    }
    UnityFsBundle like = lzma ? NewUnityFsBundle(*FindUnityFsVersion("UnityFS", 6), 0x43, "2017.4.1f1",
                                                 BlockCompression::Lzma, 1u << 31)
                              : NewUnityFsBundle(*FindUnityFsVersion("UnityFS", 7), 0x43, "2020.3.22f1",
                                                 BlockCompression::Lz4Hc, 131072);
    if (lzma) like.info.blocks.resize(1);
    UnityFsNode node;
    node.size = input.GetLength();
    node.flags = kUnityFsSerializedNode;
    node.path = "sharedassets0.assets";
    EngineProperties properties;
    FileSource data(input);
    CStringA reason;
    if (!WriteUnityFs(properties, like, {node}, node.size, data, out, CStringA(argv[3]) + "_blocks", reason)) {
        std::fprintf(stderr, "ostrak-bench-unityfs: %s\n", reason.GetString());
        return 1;
    }
    out.Close();
    return 0;
}
