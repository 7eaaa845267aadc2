#pragma once
// What the window needs, beyond a step's result, to tell the player why the
// installation stopped: the file it stopped at and the system's error there,
// the room it needed, and what the repacker said.
#include "CString.h"

#include <windows.h>

#include <vector>

struct FailureDetail {
    CStringW file;                  // where the installation stopped, where known
    DWORD error = ERROR_SUCCESS;    // the system's error there; none for damaged data
    ULONGLONG roomNeeded = 0;       // for NoRoom: the free bytes the installation needs
    ULONGLONG roomAvailable = 0;    // and those there are
    std::vector<CStringW> repackerLines;  // the repacker's own account of its failure
    // The patch's own paths, as the boxes name them; the built-in patch's where empty.
    CStringW marker;      // ".\External\Langs.enc"
    CStringW repacker;    // ".\Brinefall_Data\Ostrak.exe"
    std::vector<CStringW> assetFiles;  // ".\Brinefall_Data\resources.assets"
};
