#pragma once
// The paths that belong to an asset file argument: the backup beside it and
// the replacement folder the repacker reads (and the exporter writes by default).
#include "CString.h"

struct AssetPaths {
    CStringA folder;       // the argument as passed, without its file name; empty for a bare name
    CStringA fileName;     // the last component of the argument's full path
    CStringA unpakFolder;  // folder + file name + "_unpak" and a separator
};

// The argument need not exist.
AssetPaths DeriveAssetPaths(const char* file);
// The file name as the shell displays it (the extension dropped where the
// shell hides those of registered types); the file name itself where the
// system cannot say. Names no path.
CStringA FileTitleOf(const char* file);
// The argument exactly as passed, followed by "_bak".
CStringA BackupPathOf(const char* file);
// The rebuild in the making, beside the asset file: the argument followed by
// "_new". It replaces the asset file only once complete.
CStringA RebuildPathOf(const char* file);
// The original on its way to becoming the backup: "_bak_new". A second name
// of the asset file (or a copy of it), moved over the backup in one step.
CStringA NewBackupPathOf(const char* file);
// The record of what the last pack wrote, beside the backup: "_packed"; it
// is written as "_packed_new" and moved into place.
CStringA RecordPathOf(const char* file);
CStringA NewRecordPathOf(const char* file);
