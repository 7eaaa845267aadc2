#pragma once
// The installation in the game's main folder (the current folder), in three
// steps that the window runs in order, each stopping the installation unless
// it succeeds: Prepare, Extract, Complete. Nothing here shows a message; the
// window maps the results to its messages.
//
// Every failure after the payload is written leaves the game files as they
// were: what the extraction replaced goes back and what it created goes. That
// happens when the object goes, so the window shows its messages first. The
// two keepers are declared in this order so that, on every way out (a file
// error included), the extraction's own files are undone before the folder
// that stood in their way comes back; the lock is let go of last.
#include "ExtractionProgress.h"
#include "FolderSetAside.h"
#include "InstallResult.h"
#include "InstallationLock.h"
#include "KeptOriginals.h"

#include <windows.h>

class Installation {
public:
    Installation();

    // Checks for the game folder's marker, takes the game folder's lock
    // (another installation running there changes nothing), writes the payload (the archive's
    // bytes) to the hidden archive file and sets aside a folder that stands
    // under the replacement folder's name. A file error while the archive
    // file is written is raised (CFileException*).
    InstallResult Prepare(const void* payload, DWORD size);
    // Unpacks the archive file into the game folder. On a failure the archive
    // file stays for inspection. A file error while an entry is written is raised.
    InstallResult Extract(ExtractionProgress& progress);
    // Deletes the archive file, runs the repacker over the asset file, then
    // removes the repacker and the replacement folder. On success the
    // extraction's changes are kept and the set-aside folder goes back.
    InstallResult Complete();

private:
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    InstallResult RunRepacker();

    InstallationLock m_lock;
    FolderSetAside m_earlierFolder;  // never packed, never removed
    KeptOriginals m_originals;
};
