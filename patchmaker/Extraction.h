#pragma once
// Writes a payload's entries into a folder, as the installer would lay them
// out in the game folder, for a patch maker to look at or to pack again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Checks everything first: every name must be one the installer can extract
// (so nothing lands outside folder), no two may land on one file (so none is
// lost), and folder must be new or empty. Then writes the folders and files,
// each file as it inflates; attributes are not applied. When an entry turns
// out damaged, or a file cannot be written, what was written is removed again,
// so the folder is left as it was found. extracted counts the entries. The
// entry named leftOut, if any, is not written (nor counted).
bool ExtractEntries(const std::vector<uint8_t>& archive, const std::filesystem::path& folder, size_t& extracted,
                    std::string& error, const std::string& leftOut = std::string());
