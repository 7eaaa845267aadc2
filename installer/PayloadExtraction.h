#pragma once
// Extraction of the payload archive into the current folder, in archive
// order, with the attributes the archive records for each entry. Every file
// it replaces or creates is noted in the originals, so that a stopped
// installation can undo it.
#include "ExtractionProgress.h"
#include "InstallResult.h"

class KeptOriginals;

// Succeeded when every entry was extracted. A file that is opened but cannot
// be written raises a file error (CFileException*), left to the caller.
InstallResult ExtractArchive(const char* archivePath, KeptOriginals& originals, ExtractionProgress& progress);
