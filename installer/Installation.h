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
#include "ExtractionProgress.h"
#include "FailureDetail.h"
#include "FolderSetAside.h"
#include "HeldProgram.h"
#include "InstallResult.h"
#include "InstallationLock.h"
#include "KeptOriginals.h"
#include "PayloadExtraction.h"
#include "RepackerProcess.h"
#include "WrittenPaths.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class Installation {
public:
    Installation();

    // Checks for the game folder's marker, takes the game folder's lock
    // (another installation running there changes nothing), notes where the
    // payload (the archive's bytes) lies and sets aside a folder that stands
    // under the replacement folder's name. The payload is read where it is,
    // never copied: it must stay there while this object lives (the
    // program's own resource does).
    InstallResult Prepare(const void* payload, DWORD size);
    // Unpacks the archive into the game folder, the repacker's file held
    // from its write on. A file error while an entry is written is raised;
    // ExplainFileError then tells what it means.
    InstallResult Extract(ExtractionProgress& progress);
    // Runs the repacker over the asset file, then removes the repacker and
    // what the extraction wrote into the replacement folder. On success the
    // extraction's changes are kept and the set-aside folder goes back
    // (FolderNotPutBack says whether it did). A failed pack is FileInUse when
    // the game holds the asset file or its backup, NoRoom when the disk has
    // less room than a rebuild takes, else RepackFailed.
    InstallResult Complete(RepackerWatcher& watcher);
    // The result that a file error raised by the extraction stands for
    // (NoRoom, FileInUse, EntryNotExtracted), with its detail noted.
    InstallResult ExplainFileError(const CFileException& error);
    // Undoes a stopped installation at once; the originals that could not be
    // put back (each stays beside its file, KeptOriginalOf). Called again, or
    // by the destructor, it does nothing more. The set-aside folder goes back
    // too (FolderNotPutBack says whether it did).
    std::vector<CStringW> RollBack();
    // Where the original of a file that could not be put back is kept.
    CStringW KeptOriginalOf(const CStringW& target) const { return m_originals.AsideOf(target); }
    // The replacement folder's path, and the name under which the folder that
    // stood there stays when it could not go back; empty when it went back
    // or none was there.
    static CStringW ReplacementFolder();
    const CStringW& FolderNotPutBack() const { return m_folderNotBack; }
    // Why the last step failed, as far as it is known.
    const FailureDetail& Detail() const { return m_detail; }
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
    void PutFolderBack();
    ULONGLONG RoomForTheRebuild() const;

    InstallationLock m_lock;
    const uint8_t* m_payload;
    size_t m_payloadSize;
    WrittenPaths m_written;
    std::vector<CStringW> m_left;
    StoppedAt m_stoppedAt;
    FailureDetail m_detail;
    ULONGLONG m_freeWhenRepacked;
    CStringW m_folderNotBack;
    FolderSetAside m_earlierFolder;  // never packed, never removed
    KeptOriginals m_originals;
    HeldProgram m_repacker;
};
