#pragma once
// The export record of a replacement folder brought up to date after an
// export or a strings apply wrote into it: each file written is named with
// the object it was made from. A file that was kept, or made again, where its
// earlier export was from an object the game has changed since, is said:
// the translator's edit of it may have to be redone.
#include "CFile.h"
#include "Failure.h"
#include "FolderSink.h"

#include <vector>

// changed: one line for each such file, naming it and its object; a kept
// file is compared only where assetFile is what the pack rebuilds from
// (noteKept), as the strings apply reads it: the export reads the asset file
// itself, which after a pack holds the patch's objects. False, with the
// reason, when the asset file or the record cannot be read or the record
// cannot be written.
bool UpdateExportRecord(CFile& assetFile, const FolderSink& sink, bool noteKept, std::vector<CStringA>& changed,
                        Failure& failure);
