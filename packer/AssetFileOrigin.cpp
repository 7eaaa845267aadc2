#include "AssetFileOrigin.h"

#include "AssetFileInPlace.h"
#include "AssetPaths.h"
#include "InnerFileContainer.h"
#include "FileReadAt.h"

#include "CFile.h"
#include "FileSystem.h"
#include "MetadataImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
const UINT kPart = 1u << 20;

bool OpenToRead(const char* path, CFile& file, CStringA& cause) {
    CFileException error;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) return true;
    cause = CStringA("it could not be opened: ") + FileErrorText(error);
    return false;
}

// Fills the part; false at a read error, with the cause.
bool ReadPart(CFile& file, std::vector<unsigned char>& part, UINT& n, CStringA& cause) {
    try {
        n = file.Read(part.data(), kPart);
        return true;
    } catch (CFileException* e) {
        cause = CStringA("it could not be read: ") + FileErrorText(*e);
        e->Delete();
        return false;
    }
}

void Unreadable(AssetFileOrigin& origin, const CStringA& cause) { origin.comparison = AssetFileUnreadable(cause); }

// False when the asset file is missing or unreadable; the latter judged so.
bool SizeOf(const char* path, uint64_t& size, AssetFileOrigin& origin) {
    CFile file;
    CStringA cause;
    InPlace inPlace = OpenAssetFileInPlace(path, file, cause);
    if (inPlace == InPlace::Unreadable) Unreadable(origin, cause);
    if (inPlace != InPlace::Opened) return false;
    size = file.GetLength();
    file.Abort();
    return true;
}

// Whether both files hold the same bytes. A read that fails leaves the cause,
// for the backup as for the asset file.
bool SameContent(const char* asset, const char* backup, CStringA& assetCause, CStringA& backupCause) {
    if (SameLocation(asset, backup)) return true;
    CFile fileA, fileB;
    if (OpenAssetFileInPlace(asset, fileA, assetCause) != InPlace::Opened) {
        if (assetCause.IsEmpty()) assetCause = "it is gone";
        return false;
    }
    if (!OpenToRead(backup, fileB, backupCause)) {
        fileA.Abort();
        return false;
    }
    bool same = fileA.GetLength() == fileB.GetLength();
    std::vector<unsigned char> partA(kPart), partB(kPart);
    while (same) {
        UINT nA = 0, nB = 0;
        if (!ReadPart(fileA, partA, nA, assetCause) || !ReadPart(fileB, partB, nB, backupCause)) same = false;
        else same = nA == nB && std::memcmp(partA.data(), partB.data(), nA) == 0;
        if (nA == 0) break;
    }
    fileA.Abort();
    fileB.Abort();
    return same;
}

// A bundle's header holds its whole size: a cut or half-written one does not read.
bool ReadsAsBundle(CFile& file) {
    std::unique_ptr<InnerFileContainer> container = ContainerFor(file);
    CStringA cause;
    return container && container->ReadHeader(file, cause);
}

// Whether the asset file reads as an asset file; a file that cannot be read
// at all is judged unreadable.
bool ParsesAsAssetFile(const char* path, AssetFileOrigin& origin) {
    ReadWatchedFile file;
    CStringA cause;
    InPlace inPlace = OpenAssetFileInPlace(path, file, cause);
    if (inPlace == InPlace::Unreadable) Unreadable(origin, cause);
    if (inPlace != InPlace::Opened) return false;
    bool parses = ReadsAsBundle(file);
    if (!parses && !file.ReadFailed()) {
        MetadataImage image;
        parses = image.Load(file, cause);
    }
    file.Abort();
    if (file.ReadFailed()) {
        Unreadable(origin, file.ReadError());
        return false;
    }
    return parses;
}

// The asset file is none of the recorded rebuilds: it is the backup's
// original, or a newer one, or (when it does not read) nothing to rebuild from.
void JudgeAsNoRebuild(const char* assetPath, const char* backupPath, uint64_t size, AssetFileOrigin& origin) {
    CStringA assetCause, backupCause;
    if (size == origin.backup.size) {
        if (SameContent(assetPath, backupPath, assetCause, backupCause)) return;
        if (!assetCause.IsEmpty()) return Unreadable(origin, assetCause);
        if (!backupCause.IsEmpty()) {
            origin.comparison.verdict = OriginalComparison::BackupUnreadable;
            origin.comparison.reason = backupCause;
            return;
        }
    }
    if (!ParsesAsAssetFile(assetPath, origin)) return;
    origin.comparison.verdict = OriginalComparison::AssetFileNewer;
    origin.comparison.reason = "its content is not what the last pack wrote";
}

// A rebuild whose stamp is still the one recorded is that rebuild: nothing
// has written to it since it was made.
bool KnownByStamp(const PackRecord& record, AssetFileOrigin& origin) {
    for (size_t i = 0; i < record.rebuilds.size() && i < record.stamps.size(); ++i) {
        if (record.stamps[i] != origin.assetStamp) continue;
        origin.rebuildInPlace.push_back(record.rebuilds[i]);
        return true;
    }
    return false;
}

// The record names this backup: the decision is the record's. Where a
// recorded rebuild has the asset file's size, only the content can tell.
void JudgeByRecord(const char* assetPath, const char* backupPath, const PackRecord& record, AssetFileOrigin& origin) {
    origin.byRecord = true;
    uint64_t size = 0;
    // A missing asset file, or one that is no asset file, tells nothing: the backup stands.
    if (!SizeOf(assetPath, size, origin)) return;
    if (KnownByStamp(record, origin)) return;
    for (const FileChecksum& rebuild : record.rebuilds)
        if (rebuild.size == size) origin.rebuildsOfItsSize.push_back(rebuild);
    if (origin.rebuildsOfItsSize.empty()) JudgeAsNoRebuild(assetPath, backupPath, size, origin);
}

// The asset file's checksum; false where it is missing or unreadable (judged so).
bool ChecksumInPlace(const char* assetPath, FileChecksum& inPlace, AssetFileOrigin& origin) {
    CFile probe;
    CStringA cause;
    InPlace state = OpenAssetFileInPlace(assetPath, probe, cause);
    probe.Abort();
    if (state == InPlace::Missing) return false;
    if (state == InPlace::Opened && ChecksumOfFile(assetPath, inPlace, cause)) return true;
    Unreadable(origin, cause);
    return false;
}

void SettleByRecord(const char* assetPath, const char* backupPath, AssetFileOrigin& origin) {
    std::vector<FileChecksum> candidates;
    candidates.swap(origin.rebuildsOfItsSize);
    if (candidates.empty()) return;
    FileChecksum inPlace;
    if (!ChecksumInPlace(assetPath, inPlace, origin)) return;
    for (const FileChecksum& rebuild : candidates) {
        if (inPlace == rebuild) {
            origin.rebuildInPlace.push_back(rebuild);
            return;
        }
    }
    JudgeAsNoRebuild(assetPath, backupPath, inPlace.size, origin);
}
}  // namespace

bool ChecksumOfFile(const char* path, FileChecksum& checksum, CStringA& cause) {
    CFile file;
    if (!OpenToRead(path, file, cause)) return false;
    std::vector<unsigned char> part(kPart);
    Crc32c sum;
    for (;;) {
        UINT n = 0;
        if (!ReadPart(file, part, n, cause)) {
            file.Abort();
            return false;
        }
        if (n == 0) break;
        sum.Add(part.data(), n);
    }
    file.Abort();
    checksum.size = sum.Length();
    checksum.crc32c = sum.Value();
    return true;
}

CStringA PackSourceOf(const char* assetPath) {
    const CStringA backup = BackupPathOf(assetPath);
    if (!FileExists(backup)) return assetPath;
    AssetFileOrigin origin = JudgeAssetFile(assetPath, backup, RecordPathOf(assetPath));
    if (origin.comparison.verdict == OriginalComparison::BackupStands && !origin.rebuildsOfItsSize.empty())
        SettleByRecord(assetPath, backup, origin);
    return origin.comparison.verdict == OriginalComparison::AssetFileNewer ? CStringA(assetPath) : backup;
}

AssetFileOrigin JudgeAssetFile(const char* assetPath, const char* backupPath, const char* recordPath) {
    AssetFileOrigin origin;
    origin.assetStamp = StampOfFile(assetPath);
    CStringA cause;
    if (!IdentifyBackup(backupPath, origin.backup, cause)) {
        origin.comparison.verdict = OriginalComparison::BackupUnreadable;
        origin.comparison.reason = cause;
        return origin;
    }
    PackRecord record;
    if (ReadPackRecord(recordPath, record, cause) && record.backup == origin.backup) {
        JudgeByRecord(assetPath, backupPath, record, origin);
        return origin;
    }
    // No record of this backup (none yet, damaged, or of another backup):
    // the metadata decides.
    origin.comparison = CompareWithBackup(assetPath, backupPath);
    return origin;
}

// Without a record of this backup, a rebuild that the metadata lets stand is
// named in the next record by its checksum, so that a pack cut short before
// its own rebuild is in place still knows the one that is.
void SettleByContent(const char* assetPath, const char* backupPath, AssetFileOrigin& origin) {
    if (origin.comparison.verdict != OriginalComparison::BackupStands) return;
    if (origin.byRecord) return SettleByRecord(assetPath, backupPath, origin);
    FileChecksum inPlace;
    if (origin.rebuildInPlace.empty() && !SameLocation(assetPath, backupPath) &&
        ChecksumInPlace(assetPath, inPlace, origin))
        origin.rebuildInPlace.push_back(inPlace);
}
