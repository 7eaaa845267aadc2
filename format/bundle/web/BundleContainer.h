#pragma once
// The engine's bundle container as it stood from 3.5 to 4.x: a big-endian
// header ("UnityWeb" with an LZMA-compressed body, "UnityRaw" with a plain
// one), then the body, which opens with a directory of named inner files.
// Every reader here is bounds-checked and names the cause of a refusal.
#include "ImageView.h"
#include "InnerFile.h"

#include "CString.h"

#include <cstdint>
#include <vector>

enum class BundleKind { Web, Raw };

// One streaming level: its end in the stored body and what that much of the
// body gives uncompressed, both counted from the start of the body.
struct BundleLevel {
    uint32_t compressedEnd = 0;
    uint32_t uncompressedEnd = 0;
};

struct BundleHeader {
    BundleKind kind = BundleKind::Web;
    uint32_t format = 0;
    CStringA playerVersion;
    CStringA engineVersion;
    uint32_t minimumStreamed = 0;
    uint32_t headerSize = 0;  // where the body starts
    uint32_t levelsBeforeStreaming = 0;
    std::vector<BundleLevel> levels;
    uint32_t completeSize = 0;
    uint32_t directorySize = 0;
    uint64_t fieldsEnd = 0;  // the end of the last field; zero padding follows up to headerSize
};

enum : uint32_t { kBundleFormat = 3 };

// A bundle names its kind in its first bytes; anything else is left to the
// serialized-file reader.
bool LooksLikeBundle(const ImageView& start);

// The header from the file's first bytes (at least up to its header size).
// fileSize is the whole file's; the header's sizes must agree with it.
bool ReadBundleHeader(const ImageView& start, uint64_t fileSize, BundleHeader& header, CStringA& reason);

// What the body comes to uncompressed: the last level's end.
uint32_t BundleBodySize(const BundleHeader& header);

// The directory from the first bytes of the uncompressed body; every entry
// must lie inside the body's bodySize bytes, after the directory.
bool ReadBundleDirectory(const ImageView& bodyStart, uint64_t bodySize, std::vector<BundleEntry>& entries,
                         CStringA& reason);

// The header's bytes: the fields in order, zero-padded up to its header size
// (false when the fields no longer fit in it).
bool WriteBundleHeader(const BundleHeader& header, std::vector<unsigned char>& out);

// The header of a rebuilt bundle: the same kind, versions, level count and
// header size, every level and both sizes set to the whole body, so that a
// web player waits for the whole file.
BundleHeader RebuiltBundleHeader(const BundleHeader& original, uint64_t storedSize, uint64_t bodySize);

// The directory's bytes for entries in their order.
std::vector<unsigned char> BundleDirectoryBytes(const std::vector<BundleEntry>& entries);
