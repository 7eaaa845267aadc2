#pragma once
// Who wrote the asset file in place: the last pack (its rebuild), nobody (it
// is the backup's original, as a store's "verify files" brings it back), or
// another program since (a game update, another tool), which makes it the
// newer original. The record of what the last pack wrote decides; where there
// is no record of this backup, the comparison of the metadata does
// (OriginalComparison), which never takes a rebuild for an update.
// The asset file is read only where its size is that of a recorded rebuild
// or of the backup: any other size is an answer already.
#include "OriginalComparison.h"
#include "PackRecord.h"

#include <vector>

struct AssetFileOrigin {
    OriginalComparison comparison;  // the verdict, and what tells the files apart
    bool byRecord = false;          // the record decided, not the metadata
    // The backup's identity, when it could be read.
    BackupIdentity backup;
    // The asset file in place when it is a rebuild that the next record must
    // still name: the pack may be cut short before its own rebuild replaces it.
    std::vector<FileChecksum> rebuildInPlace;
};

AssetFileOrigin JudgeAssetFile(const char* assetPath, const char* backupPath, const char* recordPath);

// Reads the whole file for its size and checksum. False, with the cause.
bool ChecksumOfFile(const char* path, FileChecksum& checksum, CStringA& cause);
