#pragma once
// A folder of the installation's own under the user's temporary folder, for
// a program whose place in the game folder has too long a path to be started:
// Windows (and Wine) start no program by a path of MAX_PATH characters or
// more, in any of its forms. Made new for one run, and removed with it once
// the program has been deleted (a folder that is not empty stays).
#include "CString.h"

#include <windows.h>

class ProgramFolder {
public:
    ProgramFolder() {}
    ~ProgramFolder();

    // Makes the folder; the path that a program named fileName has in it,
    // or an empty one when no folder could be made or that path would be too
    // long to be started as well.
    CStringW Make(const CStringW& fileName);

private:
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    CStringW m_folder;
};
