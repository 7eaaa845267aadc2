#include "UnityFsLayout.h"

#include "DecimalText.h"
#include "FieldReader.h"
#include "Refusal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const UnityFsVersion kVersions[] = {
    {"UnityFS", 6, 1, false},
    {"UnityFS", 7, 16, false},
    {"UnityFS", 8, 16, false},
    {"UnityWeb", 6, 1, true},  // engines 5.0-5.2
};

uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

bool ReadVersion(FieldReader& r, UnityFsHeader& header, CStringA& reason) {
    CStringA signature;
    uint32_t container = 0;
    if (!r.String(signature) || !r.U32(container)) return Refuse(reason, "bad bundle header: it ends before its version");
    header.version = FindUnityFsVersion(signature, container);
    if (!header.version)
        return Refuse(reason, "bad bundle header: " + signature + " container version " + DecimalText(container) +
                              ", not one of 6, 7 and 8");
    return true;
}

// The engine versions from which 0x200 aligns the data; before them some
// regional builds set it to mark an encrypted bundle.
bool AlignsData(const CStringA& engine) {
    int major = 0, minor = 0, patch = 0;
    if (std::sscanf(engine.GetString(), "%d.%d.%d", &major, &minor, &patch) < 2) return true;
    if (major == 0) return true;  // "0.0.0": the build hid its version
    if (major != 2020 && major != 2021 && major != 2022) return major > 2022;
    if (major == 2020) return minor > 3 || (minor == 3 && patch >= 34);
    if (major == 2021) return minor > 3 || (minor == 3 && patch >= 2);
    return minor > 1 || (minor == 1 && patch >= 1);
}

bool CheckFlags(const UnityFsHeader& header, CStringA& reason) {
    if ((header.flags & kUnityFsEncrypted) ||
        ((header.flags & kUnityFsDataAligned) && !AlignsData(header.engineVersion))) {
        CStringA flags;
        flags.Format("0x%x", header.flags);
        return Refuse(reason, "the bundle is encrypted (flags " + flags + " of engine " + header.engineVersion +
                              "); it cannot be read");
    }
    uint32_t kind = header.flags & kUnityFsCompressionMask;
    if (!IsSupportedCompression(kind))
        return Refuse(reason, "the bundle's block info is compressed by " + BlockCompressionName(kind) +
                              ", which this reader does not decode");
    return true;
}
}  // namespace

const UnityFsVersion* FindUnityFsVersion(const char* signature, uint32_t container) {
    for (const UnityFsVersion& version : kVersions)
        if (std::strcmp(signature, version.signature) == 0 && container == version.container) return &version;
    return nullptr;
}

bool LooksLikeUnityFs(const ImageView& start) {
    uint64_t length;
    if (!start.FindNul(0, length) || length > 8) return false;
    CStringA signature(reinterpret_cast<const char*>(start.At(0)), int(length));
    uint32_t container;
    if (signature == "UnityFS") return true;
    return signature == "UnityWeb" && start.ReadU32BE(length + 1, container) && container >= 6;
}

bool ReadUnityFsHeader(const ImageView& start, uint64_t fileSize, UnityFsHeader& header, CStringA& reason) {
    FieldReader r(start);
    if (!ReadVersion(r, header, reason)) return false;
    if (!r.String(header.playerVersion) || !r.String(header.engineVersion))
        return Refuse(reason, "bad bundle header: it ends inside its version strings");
    if (!r.U64(header.totalSize) || !r.U32(header.infoStoredSize) || !r.U32(header.infoSize) || !r.U32(header.flags))
        return Refuse(reason, "bad bundle header: it ends before its flags");
    if (header.version->byteAfterFlags && !r.U8(header.byteAfterFlags))
        return Refuse(reason, "bad bundle header: it ends before its flags");
    header.fieldsEnd = r.At();
    if (header.totalSize != fileSize)
        return Refuse(reason, "size mismatch: the header gives the bundle " + DecimalText(header.totalSize) +
                              " bytes, the file holds " + DecimalText(fileSize));
    if (!CheckFlags(header, reason)) return false;
    const uint64_t afterHeader = AlignUp(header.fieldsEnd, header.version->headerAlignment);
    if (afterHeader > fileSize || header.infoStoredSize > fileSize - afterHeader)
        return Refuse(reason, "size mismatch: the block info of " + DecimalText(header.infoStoredSize) +
                              " bytes does not fit the file of " + DecimalText(fileSize));
    return true;
}

UnityFsPlacement PlaceUnityFs(const UnityFsHeader& header, uint64_t dataStoredSize) {
    UnityFsPlacement at;
    const uint64_t afterHeader = AlignUp(header.fieldsEnd, header.version->headerAlignment);
    if (header.flags & kUnityFsInfoAtEnd) {
        at.dataOffset = afterHeader;
        at.dataEnd = afterHeader + dataStoredSize;
        at.infoOffset = header.totalSize - header.infoStoredSize;
        return at;
    }
    at.infoOffset = afterHeader;
    at.dataOffset = at.infoOffset + header.infoStoredSize;
    if (header.flags & kUnityFsDataAligned) at.dataOffset = AlignUp(at.dataOffset, 16);
    at.dataEnd = at.dataOffset + dataStoredSize;
    return at;
}

namespace {
bool ReadBlocks(FieldReader& r, UnityFsBlockInfo& info, CStringA& reason) {
    uint32_t count;
    if (!r.Bytes(info.hash, sizeof info.hash) || !r.U32(count))
        return Refuse(reason, "bad block info: it ends before its block count");
    if (uint64_t(count) * 10 > r.Left())
        return Refuse(reason, "bad block info: " + DecimalText(count) + " blocks do not fit it");
    info.blocks.assign(count, UnityFsBlock());
    for (size_t i = 0; i < count; ++i) {
        UnityFsBlock& block = info.blocks[i];
        r.U32(block.size), r.U32(block.storedSize), r.U16(block.flags);
        if (!IsSupportedCompression(block.flags & kUnityFsCompressionMask))
            return Refuse(reason, "block " + DecimalText(i) + " is compressed by " +
                                  BlockCompressionName(block.flags & kUnityFsCompressionMask) +
                                  ", which this reader does not decode");
    }
    return true;
}

bool ReadNodes(FieldReader& r, UnityFsBlockInfo& info, CStringA& reason) {
    uint32_t count;
    if (!r.U32(count)) return Refuse(reason, "bad block info: it ends before its node count");
    if (uint64_t(count) * 21 > r.Left())
        return Refuse(reason, "bad block info: " + DecimalText(count) + " nodes do not fit it");
    info.nodes.assign(count, UnityFsNode());
    for (UnityFsNode& node : info.nodes)
        if (!r.U64(node.offset) || !r.U64(node.size) || !r.U32(node.flags) || !r.String(node.path))
            return Refuse(reason, "bad block info: it ends inside its nodes");
    return true;
}

bool CheckSizes(const UnityFsBlockInfo& info, const UnityFsHeader& header, uint64_t fileSize, CStringA& reason) {
    uint64_t stored = 0;
    for (const UnityFsBlock& block : info.blocks) stored += block.storedSize;
    UnityFsPlacement at = PlaceUnityFs(header, stored);
    uint64_t room = (header.flags & kUnityFsInfoAtEnd) ? at.infoOffset : fileSize;
    if (at.dataOffset > room || at.dataEnd != room)
        return Refuse(reason, "size mismatch: the blocks hold " + DecimalText(stored) + " stored bytes from offset " +
                              DecimalText(at.dataOffset) + ", and the data ends at " + DecimalText(room));
    const uint64_t data = UnityFsDataSize(info);
    for (const UnityFsNode& node : info.nodes)
        if (node.offset > data || node.size > data - node.offset)
            return Refuse(reason, "node \"" + node.path + "\" (offset " + DecimalText(node.offset) + ", size " +
                                  DecimalText(node.size) + ") lies outside the bundle's data of " + DecimalText(data) +
                                  " bytes");
    return true;
}
}  // namespace

bool ReadUnityFsBlockInfo(const ImageView& bytes, const UnityFsHeader& header, uint64_t fileSize,
                          UnityFsBlockInfo& info, CStringA& reason) {
    FieldReader r(bytes);
    if (!ReadBlocks(r, info, reason) || !ReadNodes(r, info, reason)) return false;
    return CheckSizes(info, header, fileSize, reason);
}

uint64_t UnityFsDataSize(const UnityFsBlockInfo& info) {
    uint64_t size = 0;
    for (const UnityFsBlock& block : info.blocks) size += block.size;
    return size;
}

namespace {
void Put(std::vector<unsigned char>& out, uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}
void PutString(std::vector<unsigned char>& out, const CStringA& s) {
    out.insert(out.end(), s.GetString(), s.GetString() + s.GetLength());
    out.push_back(0);
}
}  // namespace

std::vector<unsigned char> UnityFsHeaderBytes(const UnityFsHeader& header) {
    std::vector<unsigned char> out;
    PutString(out, header.version->signature);
    Put(out, header.version->container, 4);
    PutString(out, header.playerVersion);
    PutString(out, header.engineVersion);
    Put(out, header.totalSize, 8);
    Put(out, header.infoStoredSize, 4);
    Put(out, header.infoSize, 4);
    Put(out, header.flags, 4);
    if (header.version->byteAfterFlags) out.push_back(header.byteAfterFlags);
    return out;
}

std::vector<unsigned char> UnityFsBlockInfoBytes(const UnityFsBlockInfo& info) {
    std::vector<unsigned char> out(info.hash, info.hash + sizeof info.hash);
    Put(out, info.blocks.size(), 4);
    for (const UnityFsBlock& block : info.blocks) {
        Put(out, block.size, 4);
        Put(out, block.storedSize, 4);
        Put(out, block.flags, 2);
    }
    Put(out, info.nodes.size(), 4);
    for (const UnityFsNode& node : info.nodes) {
        Put(out, node.offset, 8);
        Put(out, node.size, 8);
        Put(out, node.flags, 4);
        PutString(out, node.path);
    }
    return out;
}
