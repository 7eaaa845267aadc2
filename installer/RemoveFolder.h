#pragma once
#include "CString.h"

// Deletes the folder path (no trailing backslash) with everything in it, depth
// first. Failures are silent and the removal goes on with the other entries;
// returns whether the folder itself was removed at the end.
bool RemoveFolder(CStringW path);
