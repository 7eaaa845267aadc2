#pragma once
// The folders an extracted entry needs: every folder of a path up to its last
// backslash, made one by one with CreateDirectoryW. Uses no helper library,
// so the installer imports only DLLs that Windows always takes from its
// system folder.
#include "CString.h"

#include <vector>

// Creates every folder of path up to its last backslash, outermost first;
// folders that exist already are accepted. ".\a\b\c.txt" makes ".\a" and
// ".\a\b"; ".\a\" makes ".\a". created receives the folders this call made,
// outermost first, also when it fails part-way. False when a folder cannot be
// made (something that is not a folder in the way, no access, a bad name).
bool CreateFoldersUpToLastBackslash(const CStringW& path, std::vector<CStringW>& created);
