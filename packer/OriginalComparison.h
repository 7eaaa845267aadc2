#pragma once
// Whether the asset file in place is a newer original than its backup: the
// game was updated, or another tool rewrote the file. A rebuild of the backup
// changes only the objects' places and sizes in the object table and the
// header's size fields; an asset file that differs from the backup in
// anything else in front of the objects (the engine version, the type trees,
// the object count, a path id, type id or class, the order) was not made from
// this backup. Only the header and metadata of each file are read.
#include "CString.h"

struct OriginalComparison {
    enum Verdict {
        BackupStands,        // the asset file is the backup, a rebuild of it, missing or no asset file
        AssetFileNewer,      // the asset file is the newer original
        BackupUnreadable,    // the backup cannot be read or parsed: nothing is to be built from it
        AssetFileUnreadable  // the asset file is there but cannot be read now: nothing can be judged
    };
    Verdict verdict = BackupStands;
    CStringA reason;  // what differs, or why a file could not be read
};

class CFile;

OriginalComparison AssetFileUnreadable(const CStringA& cause);

// A serialized inner file of the bundle in place against the backup's, as an
// asset file is compared. One whose read fails is AssetFileUnreadable: taken
// for a newer original, the bundle in place (perhaps the last rebuild) would
// become the backup in the original's stead.
OriginalComparison CompareSerializedInner(CFile& assetFile, CFile& backupFile, const CStringA& assetName,
                                          const CStringA& backupName);

OriginalComparison CompareWithBackup(const char* assetPath, const char* backupPath);
