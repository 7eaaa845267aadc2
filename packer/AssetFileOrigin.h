#pragma once
// Who wrote the asset file in place: the last pack (its rebuild), nobody (it
// is the backup's original, as a store's "verify files" brings it back), or
// another program since (a game update, another tool), which makes it the
// newer original. The record of what the last pack wrote decides; where there
// is no record of this backup, the comparison of the metadata does
// (OriginalComparison), which never takes a rebuild for an update.
// The asset file is read only where its size is that of a recorded rebuild
// or of the backup, and its stamp is not the recorded rebuild's (a rebuild
// that nothing wrote to since is known by its stamp alone): any other size
// is an answer already. Reading it whole for
// its checksum is left to SettleByContent, which the pack calls once the
// rebuild from the backup is written and the disk is busy with it.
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
    // The recorded rebuilds of the asset file's size, until its content tells
    // whether it is one of them.
    std::vector<FileChecksum> rebuildsOfItsSize;
    // The asset file's stamp as the judgement found it, for the next record
    // to name the rebuild in place by.
    FileStamp assetStamp;
};

// Everything but the read of the asset file's whole content: a verdict that
// the backup stands is provisional until SettleByContent.
AssetFileOrigin JudgeAssetFile(const char* assetPath, const char* backupPath, const char* recordPath);
// Reads the asset file whole where the judgement needs its checksum: a
// recorded rebuild of its size that it may be (else it may be a newer
// original after all), or, without a record, for the next record to name it.
void SettleByContent(const char* assetPath, const char* backupPath, AssetFileOrigin& origin);

// What a pack of the asset file would rebuild from: its backup, or the asset
// file itself where there is no backup or the asset file is a newer original
// (a game update), as the record and the metadata tell (the content is read
// only where a recorded rebuild has the asset file's size). The check and the
// strings apply read the objects there, so that a file is checked against,
// and made from, the object the pack will replace.
CStringA PackSourceOf(const char* assetPath);

// Reads the whole file for its size and checksum. False, with the cause.
bool ChecksumOfFile(const char* path, FileChecksum& checksum, CStringA& cause);
