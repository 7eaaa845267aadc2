#pragma once
// The asset files of one repacker run, each as it stood before the run, so
// that a failed run leaves no asset file and no backup lost. The repacker
// renames an asset file to its backup when it packs it for the first time,
// or over an older backup when it takes in a game update, and rebuilds the
// asset file from that backup; a file whose own pack fails it restores
// itself. When a later file fails, the earlier ones stand rebuilt: an asset
// file whose original became its backup during this run gets that original
// back, and the backup that was there before comes back too (a second name
// of it is made before the run, so that the rename over it loses nothing). An
// asset file rebuilt from a backup that was there before, unchanged, stays
// rebuilt: that is what the patch makes of it.
//
// The repacker's record of what it wrote ("<asset file>_packed") goes with
// the backup: where the original or the backup comes back, so does the record
// of before the run (a second name of it is made too), or none when there was
// none. A record left naming a rebuild that is gone, or a backup that is gone,
// would make the next pack take the game's own file for its rebuild.
#include "CString.h"

#include <windows.h>

#include <vector>

class AssetFileUndo {
public:
    AssetFileUndo() {}
    ~AssetFileUndo();  // lets go of the backups' second names, as Commit does

    // Before the run: which file each asset file is, and a second name
    // ("<backup>.qimbal-link", hidden with it, KeptName.h) for each backup
    // there is, under the first free name of its row: no name that is there
    // already is replaced or deleted.
    void NoteBeforeRun(const std::vector<CStringW>& assetFiles);
    // After a successful run: the second names go, this run's and those that
    // runs ended before their own clean-up left, where they are second names
    // of the backup or record that stays (deleting one loses no byte).
    void Commit();
    // After a failed run. Returns the asset files whose original could not go
    // back; each stays as its backup.
    std::vector<CStringW> PutOriginalsBack();

private:
    AssetFileUndo(const AssetFileUndo&) = delete;
    AssetFileUndo& operator=(const AssetFileUndo&) = delete;

    struct FileId {
        DWORD volume = 0, high = 0, low = 0;
        bool known = false;
        bool operator==(const FileId& other) const {
            return known && other.known && volume == other.volume && high == other.high && low == other.low;
        }
    };
    struct AssetFile {
        CStringW path;
        FileId id;
        DWORD attributes;
        DWORD backupAttributes;   // the backup's attributes before the run
        CStringW keptBackup;      // the second name made of it; empty when none
        bool recordThere;         // there was a record before the run
        DWORD recordAttributes;   // with these attributes
        CStringW keptRecord;      // the second name made of it; empty when none
    };
    static FileId IdOf(const CStringW& path);
    static CStringW BackupOf(const AssetFile& file) { return file.path + L"_bak"; }
    static CStringW RecordOf(const AssetFile& file) { return file.path + L"_packed"; }
    // The backup of before the run at its own name again, its second name
    // gone; true when it had to be put back.
    static bool SettleBackup(const AssetFile& file);
    // The record of before the run at its own name again, or none where there was none.
    static void PutRecordBack(const AssetFile& file);
    static void LetGoOfSecondNames(const AssetFile& file);
    static CStringW MakeSecondName(const CStringW& path);
    static void RemoveLeftoverSecondNames(const CStringW& path);

    std::vector<AssetFile> m_files;
};
