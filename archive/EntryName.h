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

// The longest name the installer reads whole (its buffer holds the closing zero too).
const size_t kLongestEntryName = 259;

// True when name can be extracted; otherwise false and why not.
bool CheckEntryName(const std::string& name, std::string& reason);
