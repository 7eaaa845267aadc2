#pragma once
// The replacement folders that runs of this patch ended before their clean-up
// left beside an asset file: each later run sets the one it finds aside
// ("<asset>_unpak.qimbal-kept", then "...kept2" and on) and, were nothing
// done, puts it back afterwards, so that every ended run would add one more
// for good. A folder counts as such a leftover only when it is what the
// extraction makes of this patch's replacement folder: hidden, with files
// only, each named as one of the patch's files there, each hidden one holding
// that file's bytes (one not yet hidden is the file the run was writing when
// it ended). A translator's folder of that name is none of that, and stays.
#include "FileContentCheck.h"

#include "CString.h"

#include <map>
#include <string>

// The patch's files of one replacement folder: name (ASCII case folded) -> content.
typedef std::map<std::wstring, EntryContent> ReplacementFiles;

bool IsLeftoverOfThisPatch(const CStringW& folder, const ReplacementFiles& files);
// Deletes the folder's files and then the folder; true when it is gone.
bool RemoveLeftover(const CStringW& folder);
// The name as ReplacementFiles holds it.
std::wstring FoldedName(const CStringW& name);
