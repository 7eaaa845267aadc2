#pragma once
// Writes the planned asset file and its replacement folder (ASSET_unpak/)
// without holding the file in memory. Throws std::runtime_error on failure.
#include "LargeAssetPlan.h"

#include <string>

void MakeLargeAsset(const LargeAssetPlan& plan, const std::string& asset);
