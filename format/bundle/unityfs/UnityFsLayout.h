#pragma once
// The UnityFS container of engines 5.3 on (and the "UnityWeb" of 5.0–5.2
// with container version 6, laid out the same way with one byte more after
// the flags): a big-endian header; the block info, compressed as its flags
// say, listing the data's blocks and the directory of nodes; the data in
// blocks, each compressed on its own. Every reader here is bounds-checked
// and names the cause of a refusal.
#include "BlockCodec.h"
#include "ImageView.h"

#include <cstdint>
#include <vector>

enum : uint32_t {
    kUnityFsCompressionMask = 0x3f,
    kUnityFsInfoWithDirectory = 0x40,
    kUnityFsInfoAtEnd = 0x80,
    kUnityFsDataAligned = 0x200,  // from 2020.3.34, 2021.3.2 and 2022.1.1; encryption on older engines
    kUnityFsEncrypted = 0x400 | 0x1000,
    kUnityFsStreamedBlock = 0x40,
    kUnityFsSerializedNode = 4,
};

// What differs between the signatures and container versions, as data.
struct UnityFsVersion {
    const char* signature;
    uint32_t container;
    uint32_t headerAlignment;  // where the block info (or the data) starts after the header
    bool byteAfterFlags;
};

struct UnityFsHeader {
    const UnityFsVersion* version = nullptr;
    CStringA playerVersion;  // "5.x.x"
    CStringA engineVersion;
    uint64_t totalSize = 0;
    uint32_t infoStoredSize = 0;
    uint32_t infoSize = 0;
    uint32_t flags = 0;
    uint8_t byteAfterFlags = 0;
    uint64_t fieldsEnd = 0;
};

struct UnityFsBlock {
    uint32_t size = 0;        // uncompressed
    uint32_t storedSize = 0;  // compressed
    uint16_t flags = 0;       // bits 0-5 the compression; 0x40 streamed
    BlockCompression Compression() const { return BlockCompression(flags & kUnityFsCompressionMask); }
};

struct UnityFsNode {
    uint64_t offset = 0;  // in the uncompressed data
    uint64_t size = 0;
    uint32_t flags = 0;
    CStringA path;
};

struct UnityFsBlockInfo {
    unsigned char hash[16] = {0};
    std::vector<UnityFsBlock> blocks;
    std::vector<UnityFsNode> nodes;
};

// The version of this signature and container number; null for one we do not know.
const UnityFsVersion* FindUnityFsVersion(const char* signature, uint32_t container);

// Whether the first bytes name a container of this family.
bool LooksLikeUnityFs(const ImageView& start);

// The header from the file's first bytes; fileSize is the whole file's.
bool ReadUnityFsHeader(const ImageView& start, uint64_t fileSize, UnityFsHeader& header, CStringA& reason);

// Where the stored block info lies and where the data's blocks begin and end.
struct UnityFsPlacement {
    uint64_t infoOffset = 0;
    uint64_t dataOffset = 0;
    uint64_t dataEnd = 0;
};
UnityFsPlacement PlaceUnityFs(const UnityFsHeader& header, uint64_t dataStoredSize);

// The block info from its uncompressed bytes, checked against the file: the
// blocks' stored sizes fill the data exactly, every node lies inside what
// the blocks give, every block's compression is one this reader decodes.
bool ReadUnityFsBlockInfo(const ImageView& info, const UnityFsHeader& header, uint64_t fileSize,
                          UnityFsBlockInfo& blocks, CStringA& reason);

// What the blocks give uncompressed.
uint64_t UnityFsDataSize(const UnityFsBlockInfo& info);

// The bytes of a header and of an uncompressed block info.
std::vector<unsigned char> UnityFsHeaderBytes(const UnityFsHeader& header);
std::vector<unsigned char> UnityFsBlockInfoBytes(const UnityFsBlockInfo& info);
