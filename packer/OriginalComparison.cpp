#include "OriginalComparison.h"

#include "AssetFileInPlace.h"
#include "AssetSource.h"
#include "CFile.h"
#include "FileReadAt.h"
#include "MetadataImage.h"

#include <algorithm>
#include <vector>

namespace {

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

// The bytes in front of the objects with what a rebuild may change set to
// zero: the header's metadata and file sizes, and each table entry's byte
// start and byte size, where the file's format puts them.
std::vector<unsigned char> WithoutPlacements(const MetadataImage& image) {
    const SerializedFile& file = image.File();
    const SerializedFormat& format = file.Format();
    std::vector<unsigned char> bytes(image.Bytes(), image.Bytes() + file.DataOffset());
    std::fill(bytes.begin() + file.HeaderSizeFieldsStart(), bytes.begin() + file.HeaderSizeFieldsEnd(), 0);
    const uint32_t placementLength = format.StartWidth() + 4;
    for (uint32_t i = 0; i < file.ObjectCount(); ++i) {
        size_t at = file.TableOffset() + size_t(i) * file.EntryStride() + format.StartOffsetInEntry();
        std::fill(bytes.begin() + at, bytes.begin() + at + placementLength, 0);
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
    if (at < asset.Format().headerSize) return "its header (format version or byte order)";
    if (at < asset.TableOffset()) return "its engine version or type trees";
    return "its object table (path ids, type ids, classes or their order)";
}

// The two metadata images compared, once both are loaded.
OriginalComparison CompareLoaded(MetadataImage& asset, MetadataImage& backup) {
    OriginalComparison result;
    std::vector<unsigned char> a = WithoutPlacements(asset), b = WithoutPlacements(backup);
    if (a == b) return result;
    result.verdict = OriginalComparison::AssetFileNewer;
    result.reason = WhatDiffers(asset.File(), backup.File(), a, b);
    return result;
}

bool SameBytes(CFile& a, CFile& b, uint64_t size) {
    std::vector<unsigned char> x(64 * 1024), y(64 * 1024);
    CStringA cause;
    for (uint64_t at = 0; at < size;) {
        uint32_t piece = uint32_t(std::min<uint64_t>(size - at, x.size()));
        if (!ReadFileAt(a, at, piece, x.data(), cause) || !ReadFileAt(b, at, piece, y.data(), cause)) return false;
        if (!std::equal(x.begin(), x.begin() + piece, y.begin())) return false;
        at += piece;
    }
    return true;
}

OriginalComparison Unreadable(OriginalComparison::Verdict verdict, const CStringA& cause) {
    OriginalComparison result;
    result.verdict = verdict;
    result.reason = cause;
    return result;
}

OriginalComparison Newer(const CStringA& reason) {
    OriginalComparison result;
    result.verdict = OriginalComparison::AssetFileNewer;
    result.reason = reason;
    return result;
}

// One inner file of each bundle: a serialized one by its metadata, as an
// asset file is compared; any other byte for byte, as a rebuild copies it.
OriginalComparison CompareInner(AssetSource& asset, AssetSource& backup, size_t i) {
    const BundleEntry& a = asset.Entries()[i];
    const BundleEntry& b = backup.Entries()[i];
    BundleEntryFile assetFile(asset.Body(), a), backupFile(backup.Body(), b);
    if (asset.IsSerialized(i) != backup.IsSerialized(i)) return Newer("the kind of its inner file \"" + a.name + "\"");
    if (!backup.IsSerialized(i)) {
        if (a.size == b.size && SameBytes(assetFile, backupFile, a.size)) return OriginalComparison();
        return Newer("its inner file \"" + a.name + "\"");
    }
    return CompareSerializedInner(assetFile, backupFile, a.name, b.name);
}

// A rebuild of a bundle keeps its kind, versions and inner files' names in
// their order, and each inner file as a rebuild keeps it.
OriginalComparison CompareBundles(const char* assetPath, const char* backupPath) {
    OriginalComparison result;
    AssetSource backup, asset;
    Failure failure;
    if (!backup.Open(backupPath, "", false, failure, CFile::shareDenyWrite))
        return Unreadable(OriginalComparison::BackupUnreadable, failure.Cause());
    // A half-written or missing asset file tells nothing: the backup stands.
    // One that is there but cannot be opened fails the pack.
    CFile probe;
    CStringA cause;
    InPlace inPlace = OpenAssetFileInPlace(assetPath, probe, cause);
    probe.Abort();
    if (inPlace == InPlace::Unreadable) return AssetFileUnreadable(cause);
    if (inPlace == InPlace::Missing) return result;
    if (!asset.Open(assetPath, "", false, failure, CFile::shareDenyWrite)) {
        if (asset.Unopened()) return AssetFileUnreadable("it could not be opened: " + asset.OpenError());
        return result;
    }
    if (!asset.IsBundle()) return result;
    bool sameContainer = asset.ContainerIdentity() == backup.ContainerIdentity() &&
                         asset.Entries().size() == backup.Entries().size();
    for (size_t i = 0; sameContainer && i < asset.Entries().size(); ++i)
        sameContainer = asset.Entries()[i].name == backup.Entries()[i].name;
    if (!sameContainer) return Newer("its container (kind, versions or the names of its inner files)");
    for (size_t i = 0; i < asset.Entries().size(); ++i) {
        result = CompareInner(asset, backup, i);
        if (result.verdict != OriginalComparison::BackupStands) return result;
    }
    return result;
}

bool IsBundlePath(const char* path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
    bool bundle = IsBundleFile(file);
    file.Abort();
    return bundle;
}
}  // namespace

OriginalComparison CompareSerializedInner(CFile& assetFile, CFile& backupFile, const CStringA& assetName,
                                          const CStringA& backupName) {
    MetadataImage assetImage, backupImage;
    CStringA cause;
    if (!backupImage.Load(backupFile, cause)) {
        OriginalComparison result;
        result.verdict = OriginalComparison::BackupUnreadable;
        result.reason = "\"" + backupName + "\": " + cause;
        return result;
    }
    if (!assetImage.Load(assetFile, cause)) {
        if (assetImage.ReadFailed()) return AssetFileUnreadable("its inner file \"" + assetName + "\": " + cause);
        return Newer("its inner file \"" + assetName + "\", which does not parse");
    }
    OriginalComparison result = CompareLoaded(assetImage, backupImage);
    if (result.verdict == OriginalComparison::AssetFileNewer) result.reason = "\"" + assetName + "\": " + result.reason;
    return result;
}

OriginalComparison AssetFileUnreadable(const CStringA& cause) {
    return Unreadable(OriginalComparison::AssetFileUnreadable, cause);
}

OriginalComparison CompareWithBackup(const char* assetPath, const char* backupPath) {
    if (IsBundlePath(backupPath)) return CompareBundles(assetPath, backupPath);
    OriginalComparison result;
    MetadataImage backup, asset;
    if (!LoadMetadata(backupPath, backup, result.reason)) {
        result.verdict = OriginalComparison::BackupUnreadable;
        return result;
    }
    // A half-written or missing asset file tells nothing: the backup stands;
    // one that is there but cannot be read fails the pack.
    ReadWatchedFile file;
    CStringA cause;
    InPlace inPlace = OpenAssetFileInPlace(assetPath, file, cause);
    if (inPlace == InPlace::Unreadable) return AssetFileUnreadable(cause);
    if (inPlace == InPlace::Missing) return result;
    bool loaded = asset.Load(file, cause);
    file.Abort();
    if (file.ReadFailed()) return AssetFileUnreadable(file.ReadError());
    if (!loaded) return result;
    return CompareLoaded(asset, backup);
}
