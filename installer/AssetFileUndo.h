#pragma once
// The asset files of one repacker run, each as it stood before the run, so
// that a failed run leaves no asset file lost. The repacker renames an asset
// file to its backup when it packs it for the first time (or takes in a game
// update over an older backup), and rebuilds the asset file from that backup;
// a file whose own pack fails it restores itself. When a later file fails,
// the earlier ones stand rebuilt: an asset file whose original became its
// backup during this run gets that original back, and the backup goes with
// it, as before the run. An asset file rebuilt from a backup that was there
// before, unchanged, stays rebuilt: that is what the patch makes of it.
#include "CString.h"

#include <windows.h>

#include <vector>

class AssetFileUndo {
public:
    // Before the run: which file each asset file is.
    void NoteBeforeRun(const std::vector<CStringW>& assetFiles);
    // After a failed run. Returns the asset files whose original could not go
    // back; each stays as its backup.
    std::vector<CStringW> PutOriginalsBack();

private:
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
    };
    static FileId IdOf(const CStringW& path);

    std::vector<AssetFile> m_files;
};
