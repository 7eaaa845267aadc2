#pragma once
// The installation in the game's main folder (the current folder), in three
// steps that the window runs in order, each stopping the installation unless
// it succeeds: Prepare, Extract, Complete. Nothing here shows a message; the
// window maps the results to its messages.
//
// Every failure after the extraction has begun leaves the game files as they
// were: what the extraction replaced goes back and what it created goes. That
// happens at RollBack, or when the object goes, so the window shows its
// messages first. The keepers are declared in this order so that, on every
// way out (a file error included), the repacker's file is let go first, then
// the extraction's own files are undone, then the folder that stood in their
// way comes back; the game folder's lock is let go of last.
#include "AssetFileUndo.h"
#include "ExtractionProgress.h"
#include "FailureDetail.h"
#include "FolderSetAside.h"
#include "HeldProgram.h"
#include "InstallResult.h"
#include "InstallationLock.h"
#include "KeptOriginals.h"
#include "PatchPlan.h"
#include "PayloadExtraction.h"
#include "ProgramFolder.h"
#include "RepackerProcess.h"
#include "WrittenPaths.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

class Installation {
public:
    // The built-in patch, or the one the plan describes.
    Installation();
    explicit Installation(const PatchPlan& plan);

    // Refuses a damaged description, checks for the game folder's marker (a
    // marker that the game holds without sharing is a file in use), refuses a
    // game folder whose path leaves the repacker's files paths that the
    // system does not take, or the repacker a path too long to start it by
    // and no shorter place (ProgramFolder), notes the
    // room free on the disk, takes the game folder's lock (another
    // installation running there changes nothing; a folder where the lock
    // cannot be made is one that cannot be written), notes where the payload (the archive's bytes) lies
    // and sets aside each folder that stands under a replacement folder's name. The payload is read where it is,
    // never copied: it must stay there while this object lives (the
    // program's own resource does).
    InstallResult Prepare(const void* payload, DWORD size);
    // Unpacks the archive into the game folder, the repacker's file held
    // from its write on. A file error while an entry is written is raised;
    // ExplainFileError then tells what it means.
    InstallResult Extract(ExtractionProgress& progress);
    // Runs the repacker once over every asset file, then removes the
    // repacker and what the extraction wrote into the replacement folders.
    // It succeeds only when the repacker's result line of every file says
    // that it is done; otherwise each asset file whose original became its
    // backup in this run gets it back (AssetFileUndo). On success the
    // extraction's changes are kept and the set-aside folders go back
    // (FoldersNotPutBack says which did not), and the replacement folders
    // that ended runs of this patch left are removed. A failed pack is
    // FileInUse when the game holds an asset file or its backup, or the
    // repacker gave a held file as its cause; NoRoom when the disk has less
    // room than a rebuild takes, or the repacker gave a full disk as its
    // cause; else RepackFailed.
    InstallResult Complete(RepackerWatcher& watcher);
    // The result that a file error raised by the extraction stands for
    // (NoRoom, FileInUse, EntryNotExtracted), with its detail noted.
    InstallResult ExplainFileError(const CFileException& error);
    // Undoes a stopped installation at once; the originals that could not be
    // put back (each stays beside its file, KeptOriginalOf, or as an asset
    // file's backup). Called again, or by the destructor, it does nothing
    // more. The set-aside folders go back too (FoldersNotPutBack says which
    // did not).
    std::vector<CStringW> RollBack();
    // Where the original of a file that could not be put back is kept.
    CStringW KeptOriginalOf(const CStringW& target) const { return m_originals.AsideOf(target); }
    // The folders that stood under a replacement folder's name and could not
    // go back there, each with the name under which it stays.
    struct FolderNotBack {
        CStringW folder, aside;
    };
    const std::vector<FolderNotBack>& FoldersNotPutBack() const { return m_foldersNotBack; }
    // Why the last step failed, as far as it is known, with a described
    // patch's own paths for the boxes.
    FailureDetail Detail() const;
    // What the clean-up found in the replacement folder that the
    // installation did not write, and left there.
    const std::vector<CStringW>& LeftInReplacementFolder() const { return m_left; }

private:
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    InstallResult RunRepacker(RepackerWatcher& watcher);
    InstallResult ExplainStop(InstallResult extracted);
    InstallResult Explained(DWORD error, bool held, bool noRoom);
    InstallResult ExplainFailedPack();
    void PutFoldersBack();
    void RemoveLeftoverFolders();
    ULONGLONG RoomForTheRebuild() const;
    ULONGLONG RoomForTheInstallation() const;
    bool TooLongAPath();
    bool PlaceRepackerWhereItStarts();
    std::vector<CStringW> FilesNotDone(const RepackerProcess& repacker) const;

    PatchPlan m_plan;
    // Gone after the originals' clean-up, which deletes a repacker left in it.
    ProgramFolder m_programFolder;
    InstallationLock m_lock;
    const uint8_t* m_payload;
    size_t m_payloadSize;
    WrittenPaths m_written;
    std::vector<CStringW> m_left;
    StoppedAt m_stoppedAt;
    FailureDetail m_detail;
    ULONGLONG m_freeBefore;  // on the game's disk, before the installation wrote anything
    ULONGLONG m_freeWhenRepacked;
    std::vector<FolderNotBack> m_foldersNotBack;
    std::vector<CStringW> m_filesNotDone;  // of the last repacker run
    std::vector<std::unique_ptr<FolderSetAside>> m_earlierFolders;  // never packed, never removed
    KeptOriginals m_originals;
    AssetFileUndo m_assetFiles;
    std::vector<CStringW> m_assetFilesNotBack;
    HeldProgram m_repacker;
};
