#pragma once
// qimbal-pack's --check-against: the check that ostrak --check makes, run on
// the replacement folders the installer will carry, each against its asset
// file in the game folder (or that file's backup, which the check prefers).
#include <filesystem>
#include <ostream>
#include <string>

// against names the game folder; for a patch without a description it may
// also name the one asset file, as it always could. Prints each check's
// report to out. False, with the reason, when an asset file is missing, a
// check finds an error, or (unless acceptWarnings) a warning that stops a
// patch, which the reason names by file.
bool CheckReplacementFolders(const std::filesystem::path& patchFolder, const std::filesystem::path& against,
                             bool acceptWarnings, std::ostream& out, std::string& error);
