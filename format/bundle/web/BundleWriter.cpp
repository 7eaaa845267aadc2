#include "BundleWriter.h"

#include "Refusal.h"

#include <algorithm>

const unsigned char kDefaultLzmaProperties[5] = {0x5d, 0x00, 0x00, 0x80, 0x00};

namespace {
const size_t kPiece = 64 * 1024;

uint64_t RoundUp4(uint64_t value) { return (value + 3) / 4 * 4; }

bool WriteFile(size_t index, const BundleEntry& entry, BundleInnerFiles& files, BundleBodyWriter& writer,
               std::vector<unsigned char>& buffer, CStringA& reason) {
    for (uint64_t offset = 0; offset < entry.size;) {
        uint32_t piece = uint32_t(std::min<uint64_t>(entry.size - offset, buffer.size()));
        if (!files.Read(index, offset, piece, buffer.data(), reason)) return false;
        if (!writer.Write(buffer.data(), piece, reason)) return false;
        offset += piece;
    }
    return true;
}
}  // namespace

void LayOutBundleEntries(std::vector<BundleEntry>& entries, uint64_t firstOffset) {
    uint64_t at = std::max<uint64_t>(firstOffset, BundleDirectoryBytes(entries).size());
    for (BundleEntry& entry : entries) {
        at = RoundUp4(at);
        entry.offset = uint32_t(at);
        at += entry.size;
    }
}

uint64_t BundleBodySizeOf(const std::vector<BundleEntry>& entries) {
    uint64_t end = BundleDirectoryBytes(entries).size();
    for (const BundleEntry& entry : entries) end = std::max<uint64_t>(end, uint64_t(entry.offset) + entry.size);
    return end;
}

bool WriteBundle(const BundleHeader& like, const unsigned char* lzmaProperties, const std::vector<BundleEntry>& entries,
                 BundleInnerFiles& files, ByteSink& out, std::vector<unsigned char>& finalHeader, CStringA& reason) {
    const uint64_t bodySize = BundleBodySizeOf(entries);
    if (bodySize > UINT32_MAX) return Refuse(reason, "the bundle's body would not fit its 32-bit sizes");
    std::vector<unsigned char> header;
    if (!WriteBundleHeader(RebuiltBundleHeader(like, 0, bodySize), header))
        return Refuse(reason, "the bundle's fields do not fit its header size");
    if (!out.Write(header.data(), header.size(), reason)) return false;

    BundleBodyWriter writer;
    if (!writer.Start(like.kind, lzmaProperties, bodySize, out, reason)) return false;
    std::vector<unsigned char> buffer(kPiece, 0);
    const std::vector<unsigned char> directory = BundleDirectoryBytes(entries);
    if (!writer.Write(directory.data(), directory.size(), reason)) return false;
    uint64_t at = directory.size();
    const std::vector<unsigned char> zeros(kPiece, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].offset < at) return Refuse(reason, "the bundle's entries overlap");
        for (uint64_t pad = entries[i].offset - at; pad > 0;) {
            size_t piece = size_t(std::min<uint64_t>(pad, zeros.size()));
            if (!writer.Write(zeros.data(), piece, reason)) return false;
            pad -= piece;
        }
        if (!WriteFile(i, entries[i], files, writer, buffer, reason)) return false;
        at = uint64_t(entries[i].offset) + entries[i].size;
    }
    if (at < bodySize) return Refuse(reason, "the bundle's entries are not in the order of their offsets");
    if (!writer.Finish(reason)) return false;
    if (like.headerSize + writer.StoredSize() > UINT32_MAX)
        return Refuse(reason, "the bundle would not fit its 32-bit sizes");
    WriteBundleHeader(RebuiltBundleHeader(like, writer.StoredSize(), bodySize), finalHeader);
    return true;
}
