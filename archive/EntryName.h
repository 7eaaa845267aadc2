#pragma once
// Which entry names the installer can extract into the game folder. The
// installer reads a name into a buffer of 260 bytes, in the player's ANSI code
// page, prefixes ".\" and turns "/" into "\": a name that does not fit, that
// the code page would change, that Windows would read as something other than
// a file inside the game folder (a drive, a stream, a device, a component it
// trims), or that reaches outside the game folder is refused. The installer
// refuses an archive with such a name before it writes anything, and the
// patch maker's tools neither pack nor unpack one.
#include <string>
#include <vector>

// The longest name the installer reads whole (its buffer holds the closing zero too).
const size_t kLongestEntryName = 259;

// True when name can be extracted; otherwise false and why not.
bool CheckEntryName(const std::string& name, std::string& reason);

// True when no two of names land on one file or folder in the game folder;
// otherwise false and why, naming both entries. Windows folds ASCII case, so
// "a.xml" and "A.xml" (or the same name twice) are one file, a folder entry
// "a/" is the folder "A" names, and a file "x" leaves no place for "X/y".
bool CheckEntryNamesApart(const std::vector<std::string>& names, std::string& reason);
