#pragma once
// Which entry names the installer can extract into the game folder. The
// installer reads a name into a buffer of 260 bytes, in the player's ANSI code
// page, prefixes ".\" and turns "/" into "\": a name that does not fit, that
// the code page would change, or that reaches outside the game folder cannot
// be carried in the payload, and is not written by the tools that unpack one.
#include <string>

// The longest name the installer reads whole (its buffer holds the closing zero too).
const size_t kLongestEntryName = 259;

// True when name can be extracted; otherwise false and why not.
bool CheckEntryName(const std::string& name, std::string& reason);
