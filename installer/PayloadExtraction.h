#pragma once
// Extraction of the payload archive, read from memory where it lies (the
// program's resource, never copied), into the current folder, in archive
// order, with the attributes the archive records for each entry. Every
// entry's name is checked before anything is written. Each file that may
// replace a game file (any outside the folders the extraction makes) is
// written whole under a temporary name beside its target and handed to the
// disk before it takes the target's place. Every file
// it replaces or creates is noted in the originals, so that a stopped
// installation can undo it, and in the written paths, which are all that the
// clean-up may delete. The entry of the held program is written through it.
#include "ExtractionProgress.h"
#include "InstallResult.h"
#include "LeftoverFolders.h"

#include "CString.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What each entry is read and written in as it inflates: no entry is ever
// held whole, and the write calls stay few.
const unsigned kExtractionPiece = 1 << 20;

class HeldProgram;
class KeptOriginals;
class WrittenPaths;

// The file an extraction stopped at, and why: the system's error, or
// ERROR_SUCCESS when the entry's data was damaged.
struct StoppedAt {
    CStringW path;
    DWORD error = ERROR_SUCCESS;
};

// What the extraction changes and keeps track of.
struct ExtractionTargets {
    KeptOriginals& originals;
    WrittenPaths& written;
    HeldProgram& program;
    StoppedAt& stoppedAt;
};

// Succeeded when every entry was extracted. A file that is opened but cannot
// be written raises a file error (CFileException*), left to the caller. The
// asset files (payload names, "Brinefall_Data/resources.assets") are those
// the repacker rebuilds: an entry under a name that it or the installer keeps
// beside them (KeptNames.h) makes the archive a damaged one.
InstallResult ExtractArchive(const uint8_t* archive, size_t size, const std::vector<std::string>& assetFiles,
                             ExtractionTargets targets, ExtractionProgress& progress);

// The files under the folder entry ("Brinefall_Data/resources.assets_unpak/")
// of the archive, in its subfolders too, by their path below it (as
// ReplacementFiles keys it) with their size and CRC-32.
ReplacementFiles FilesInFolderEntry(const uint8_t* archive, size_t size, const std::string& folder);

// The bytes the archive's entries take unpacked, all together; 0 for an
// archive that cannot be read.
ULONGLONG UnpackedSize(const uint8_t* archive, size_t size);
