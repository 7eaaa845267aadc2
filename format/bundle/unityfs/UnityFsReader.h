#pragma once
// A UnityFS bundle read: its header and block info, then its data decoded
// block by block into a sink (the scratch file beside the bundle), so that
// memory does not grow with the bundle. The same reading serves a file on
// disk and bytes in memory (the fuzz target).
#include "UnityFsLayout.h"

// The stored bundle, read at offsets.
class StoredBytes {
public:
    virtual ~StoredBytes() {}
    virtual uint64_t Size() const = 0;
    virtual bool ReadAt(uint64_t offset, size_t length, unsigned char* to, CStringA& reason) = 0;
};

struct UnityFsBundle {
    UnityFsHeader header;
    UnityFsBlockInfo info;
    UnityFsPlacement placement;
    std::vector<unsigned char> infoStored;  // the block info as stored, for its compression's properties
};

// The block info as stored is at most this large; the engine's hold a few
// kilobytes per thousand blocks.
enum : uint32_t { kMaxUnityFsBlockInfo = 16u << 20 };

// The header and the block info, checked against the file.
bool ReadUnityFsBundle(StoredBytes& file, UnityFsBundle& bundle, CStringA& reason);

// The data's blocks decoded in order into body.
bool DecodeUnityFsData(StoredBytes& file, const UnityFsBundle& bundle, ByteSink& body, CStringA& reason);

// A bundle in memory read whole, its data decoded into data: for the fuzz
// target and the tests. Refused when the data would come to more than dataLimit.
bool ReadUnityFsImage(const ImageView& file, uint64_t dataLimit, UnityFsBundle& bundle,
                      std::vector<unsigned char>& data, CStringA& reason);
