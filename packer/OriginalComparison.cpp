#include "OriginalComparison.h"

#include "CFile.h"
#include "MetadataImage.h"

#include <algorithm>
#include <vector>

namespace {
// Where a rebuild writes in front of the objects: the header's metadata and
// file sizes, and each table entry's byte start and byte size.
const uint32_t kHeaderSizeFields = 8;
const uint32_t kEntryPlacementStart = 4, kEntryPlacementLength = 8;

bool LoadMetadata(const char* path, MetadataImage& image, CStringA& cause) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        cause = CStringA("it could not be opened: ") + FileErrorText(error);
        return false;
    }
    bool loaded = image.Load(file, cause);
    file.Abort();
    return loaded;
}

// The bytes in front of the objects with what a rebuild may change set to zero.
std::vector<unsigned char> WithoutPlacements(const MetadataImage& image) {
    const SerializedFile& file = image.File();
    std::vector<unsigned char> bytes(image.Bytes(), image.Bytes() + file.DataOffset());
    std::fill(bytes.begin(), bytes.begin() + kHeaderSizeFields, 0);
    for (uint32_t i = 0; i < file.ObjectCount(); ++i) {
        size_t at = file.TableOffset() + size_t(i) * kObjectInfoSize + kEntryPlacementStart;
        std::fill(bytes.begin() + at, bytes.begin() + at + kEntryPlacementLength, 0);
    }
    return bytes;
}

// The part of the file in which the first difference lies, in words.
CStringA WhatDiffers(const SerializedFile& asset, const SerializedFile& backup, const std::vector<unsigned char>& a,
                     const std::vector<unsigned char>& b) {
    if (asset.DataOffset() != backup.DataOffset()) return "the length of its metadata";
    if (asset.ObjectCount() != backup.ObjectCount()) return "its object count";
    size_t at = 0;
    while (a[at] == b[at]) ++at;
    if (at < kHeaderSize) return "its header (format version or byte order)";
    if (at < asset.TableOffset()) return "its engine version or type trees";
    return "its object table (path ids, type ids, classes or their order)";
}
}  // namespace

OriginalComparison CompareWithBackup(const char* assetPath, const char* backupPath) {
    OriginalComparison result;
    MetadataImage backup, asset;
    if (!LoadMetadata(backupPath, backup, result.reason)) {
        result.verdict = OriginalComparison::BackupUnreadable;
        return result;
    }
    // A half-written or missing asset file tells nothing: the backup stands.
    CStringA unused;
    if (!LoadMetadata(assetPath, asset, unused)) return result;
    std::vector<unsigned char> a = WithoutPlacements(asset), b = WithoutPlacements(backup);
    if (a == b) return result;
    result.verdict = OriginalComparison::AssetFileNewer;
    result.reason = WhatDiffers(asset.File(), backup.File(), a, b);
    return result;
}
