#pragma once
// The replacement folders that runs of this patch ended before their clean-up
// left beside an asset file: each later run sets the one it finds aside
// ("<asset>_unpak.qimbal-kept", then "...kept2" and on) and, were nothing
// done, puts it back afterwards, so that every ended run would add one more
// for good. A folder counts as such a leftover only when it is what the
// extraction makes of this patch's replacement folder: hidden, holding only
// the patch's files there and the subfolders they lie in (a bundle's inner
// files have one each), no reparse point, each hidden file holding that
// file's bytes (one not yet hidden is the file the run was writing when it
// ended). A translator's folder of that name is none of that, and stays.
#include "FileContentCheck.h"

#include "CString.h"

#include <map>
#include <string>

// The patch's files of one replacement folder: the path below it, with
// backslashes and ASCII case folded ("cab-level\\1_type_49") -> content.
typedef std::map<std::wstring, EntryContent> ReplacementFiles;

bool IsLeftoverOfThisPatch(const CStringW& folder, const ReplacementFiles& files);
// Deletes the folder's files and subfolders, then the folder; true when it is gone.
bool RemoveLeftover(const CStringW& folder);
// The name as ReplacementFiles holds it.
std::wstring FoldedName(const CStringW& name);
