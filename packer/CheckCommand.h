#pragma once
// `ostrak --check [--json] [--renumber] <asset file>...`: the pack's dry run
// over each asset file's replacement folder. Exit code 0 without errors
// (warnings allowed), 1 with any error, 2 for wrong arguments.
#include "CheckFinding.h"

enum : int { kCheckClean = 0, kCheckFoundErrors = 1, kCheckMisused = 2 };

// The check's usage line, which the program's usage repeats.
extern const char kCheckUsage[];

// args: the arguments after "--check".
int RunCheckCommand(int argc, char* argv[]);

// The check of one asset file, or of each serialized file inside a bundle,
// against the replacement folder folder (ending with a separator; a bundle
// of several serialized files has a subfolder there for each): one result
// per serialized file, added to results.
void CheckAssetFile(const char* file, const CStringA& folder, std::vector<CheckResult>& results);

struct Rename {
    CStringA from;
    CStringA to;
};
// The renames that --renumber makes: every file with one suggested name that
// no other file is given. Their targets are not checked here: the rename
// itself never replaces a file.
std::vector<Rename> PlanRenames(const CheckResult& result);
