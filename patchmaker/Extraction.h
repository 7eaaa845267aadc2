#pragma once
// Writes a payload's entries into a folder, as the installer would lay them
// out in the game folder, for a patch maker to look at or to pack again.
#include "ArchiveReader.h"

#include <filesystem>
#include <string>
#include <vector>

// Checks everything first: every name must be one the installer can extract
// (so nothing lands outside folder), no two may land on one file (so none is
// lost), and folder must be new or empty. Then
// writes the folders and files; attributes are not applied.
bool ExtractEntries(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& folder, std::string& error);
