#pragma once
// Writes the installer's payload archive: a plain ZIP (no comments, no extra
// fields, no data descriptors) whose entries the installer extracts in order.
// Entries are made by version 20 on host 0 (MS-DOS) so that the low byte of
// each entry's external attributes holds its DOS attributes; folders are
// stored and need version 1.0 to extract, files are deflated. The same sources
// give the same bytes: every entry carries one fixed time stamp.
#include "PayloadLayout.h"

#include <cstdint>
#include <string>
#include <vector>

// The archive for sources, planned and checked by PlanPayload. Returns false
// and the reason, naming the file, when a source is refused or cannot be read.
// The files left out are noted in notes, when given.
bool BuildPayload(const PayloadSources& sources, std::vector<uint8_t>& archive, std::string& error,
                  std::vector<std::string>* notes = nullptr);

// BuildPayload, written to archivePath.
bool WritePayload(const PayloadSources& sources, const std::filesystem::path& archivePath, std::string& error);
