#pragma once
// The names that the repacker and the installer give files of their own
// beside the game's files, and which therefore no payload entry may carry.
// The repacker keeps, beside each asset file it rebuilds, its backup, its
// record, the rebuild in the making and the bundle's scratch files; the
// installer keeps, beside any file it replaces or sets aside, the original
// ("<name>.qimbal-kept", then "...kept2" and on), the new content on its way
// in ("<name>.qimbal-new") and the second name of a backup or a record for
// the length of a repacker run ("<name>.qimbal-link", numbered the same way).
// A payload carrying one of them would be written over what the player's
// game folder keeps under it (the backup that is the only original, the
// original of an earlier run), or be taken for it by the next installation.
#include <string>
#include <vector>

// The installer's suffixes, each its own: no name of one kind is a name of another.
extern const char kAsideSuffix[];       // ".qimbal-kept"
extern const char kWritingSuffix[];     // ".qimbal-new"
extern const char kSecondNameSuffix[];  // ".qimbal-link"

// The longest name the repacker gives a file beside an asset file, after the
// asset file's own.
extern const char kLongestRepackerSuffix[];  // "_packed_new"

// Why the entry (a payload name, "Data/level0_bak") is a name that the
// repacker keeps beside one of the asset files (payload names too) or the
// installer keeps beside any file, and how the patch folder should do
// without it; empty when it is none of them. ASCII case does not count, as
// on Windows.
std::string KeptNameFault(const std::string& entry, const std::vector<std::string>& assetFiles);
