#pragma once
// Checks a rebuilt asset file against its backup and the plan both came
// from, reading both files in pieces: the replaced objects hold the plan's new
// contents with their new sizes, every other object equals the backup's, the
// objects follow one another at multiples of 8 with zero bytes between them,
// and the metadata equals the backup's but for the places, the sizes and the
// file size. Prints each fault found; true when there was none.
#include "LargeAssetPlan.h"

#include <string>

bool CheckRebuild(const LargeAssetPlan& plan, const std::string& backup, const std::string& rebuilt);
