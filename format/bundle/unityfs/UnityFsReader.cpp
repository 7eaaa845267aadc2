#include "UnityFsReader.h"

#include "DecimalText.h"
#include "Refusal.h"

#include <algorithm>

namespace {
// The stored bytes from an offset as a stream.
class StoredStream : public ByteSource {
public:
    StoredStream(StoredBytes& file, uint64_t from) : m_file(file), m_at(from) {}
    bool Read(unsigned char* to, size_t want, size_t& got, CStringA& reason) override {
        got = size_t(std::min<uint64_t>(want, m_file.Size() - std::min(m_at, m_file.Size())));
        if (got != 0 && !m_file.ReadAt(m_at, got, to, reason)) return false;
        m_at += got;
        return true;
    }

private:
    StoredBytes& m_file;
    uint64_t m_at;
};

bool ReadHeader(StoredBytes& file, UnityFsHeader& header, CStringA& reason) {
    // The fields come first, in well under this.
    std::vector<unsigned char> start(size_t(std::min<uint64_t>(file.Size(), 1024)));
    if (!file.ReadAt(0, start.size(), start.data(), reason)) return false;
    return ReadUnityFsHeader(ImageView(start.data(), start.size()), file.Size(), header, reason);
}
}  // namespace

bool ReadUnityFsBundle(StoredBytes& file, UnityFsBundle& bundle, CStringA& reason) {
    if (!ReadHeader(file, bundle.header, reason)) return false;
    const UnityFsHeader& header = bundle.header;
    if (header.infoStoredSize > kMaxUnityFsBlockInfo || header.infoSize > kMaxUnityFsBlockInfo)
        return Refuse(reason, "bad bundle header: a block info of " + DecimalText(header.infoSize) +
                              " bytes, more than " + DecimalText(kMaxUnityFsBlockInfo));
    uint64_t infoOffset = PlaceUnityFs(header, 0).infoOffset;
    bundle.infoStored.resize(header.infoStoredSize);
    if (!file.ReadAt(infoOffset, bundle.infoStored.size(), bundle.infoStored.data(), reason)) return false;
    std::vector<unsigned char> info;
    info.reserve(header.infoSize);
    StoredStream stored(file, infoOffset);
    VectorSink sink(info);
    BlockCompression kind = BlockCompression(header.flags & kUnityFsCompressionMask);
    if (!DecodeBlock(kind, stored, header.infoStoredSize, header.infoSize, sink, "the block info", reason)) return false;
    if (!ReadUnityFsBlockInfo(ImageView(info.data(), info.size()), header, file.Size(), bundle.info, reason))
        return false;
    uint64_t dataStored = 0;
    for (const UnityFsBlock& block : bundle.info.blocks) dataStored += block.storedSize;
    bundle.placement = PlaceUnityFs(header, dataStored);
    return true;
}

bool DecodeUnityFsData(StoredBytes& file, const UnityFsBundle& bundle, ByteSink& body, CStringA& reason) {
    StoredStream stored(file, bundle.placement.dataOffset);
    const std::vector<UnityFsBlock>& blocks = bundle.info.blocks;
    for (size_t i = 0; i < blocks.size(); ++i)
        if (!DecodeBlock(blocks[i].Compression(), stored, blocks[i].storedSize, blocks[i].size, body,
                         "block " + DecimalText(i), reason))
            return false;
    return true;
}

namespace {
class ViewStoredBytes : public StoredBytes {
public:
    explicit ViewStoredBytes(const ImageView& view) : m_view(view) {}
    uint64_t Size() const override { return m_view.Size(); }
    bool ReadAt(uint64_t offset, size_t length, unsigned char* to, CStringA& reason) override {
        if (!m_view.Contains(offset, length)) return Refuse(reason, "the bundle ends early");
        std::copy(m_view.At(offset), m_view.At(offset) + length, to);
        return true;
    }

private:
    const ImageView& m_view;
};
}  // namespace

bool ReadUnityFsImage(const ImageView& file, uint64_t dataLimit, UnityFsBundle& bundle,
                      std::vector<unsigned char>& data, CStringA& reason) {
    ViewStoredBytes stored(file);
    if (!ReadUnityFsBundle(stored, bundle, reason)) return false;
    const uint64_t size = UnityFsDataSize(bundle.info);
    if (size > dataLimit)
        return Refuse(reason, "the bundle's data of " + DecimalText(size) + " bytes is larger than the " +
                              DecimalText(dataLimit) + " this reading allows");
    data.clear();
    data.reserve(size_t(size));
    VectorSink sink(data);
    return DecodeUnityFsData(stored, bundle, sink, reason);
}
