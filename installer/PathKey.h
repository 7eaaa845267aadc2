#pragma once
// The form under which two paths name one file for Windows, which matches
// names without regard to case: the path upper-cased, as the file system
// compares names (without the user's language). Sets of paths keyed by it
// answer "noted already?" in one lookup, whatever the number of entries.
#include "CString.h"

#include <string>

std::wstring PathKey(const CStringW& path);
