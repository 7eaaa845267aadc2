#pragma once
// Writes the installer's payload archive: a plain ZIP (no comments, no extra
// fields, no data descriptors) whose entries the installer extracts in order.
// Entries are made by version 20 on host 0 (MS-DOS) so that the low byte of
// each entry's external attributes holds its DOS attributes; folders are
// stored and need version 1.0 to extract, files are deflated.
#include <string>

struct PayloadSources {
    std::string patchDataFolder;  // holds External/... and Brinefall_Data/... as named in the archive
    std::string repackerPath;     // the repacker's executable
};

// Returns false and the reason when a source cannot be read or the archive cannot be written.
bool WritePayload(const PayloadSources& sources, const std::string& archivePath, std::string& error);
