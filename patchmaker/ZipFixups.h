#pragma once
// Adjustments to a finished ZIP archive that the zip library offers no
// setting for.
#include <cstdint>
#include <string>
#include <vector>

// The zip library records "version needed 2.0" for every entry; a stored entry
// needs only 1.0. Rewrites that field in the local and central header of every
// stored entry. Returns false and the reason when the archive's directory is malformed.
bool MarkStoredEntriesVersion10(std::vector<uint8_t>& archive, std::string& error);
