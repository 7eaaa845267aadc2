#pragma once
// The demo game's Brinefall_Data/resources.assets: a version-9 serialized file
// as the engine's player writes it (no type trees), with objects of many
// classes and the four text tables at their table positions.
#include "SerializedFileBuilder.h"

enum : uint32_t { kDemoObjectCount = 430 };

// The text box objects' type ids are the negative script type ids of the file.
enum : int32_t { kTextBoxTypeId = -2, kPlainScriptTypeId = -5 };

SerializedFileBuilder ResourcesAssetsBuilder();
Bytes ResourcesAssetsFile();
