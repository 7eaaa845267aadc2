#pragma once
// The font bundle of External/Fonts.assetbundle: a version-9 serialized file with
// type trees for Texture2D, TextAsset and AssetBundle, holding a glyph atlas, its
// glyph table and the bundle's own AssetBundle object, wrapped as a web bundle.
#include "SerializedFileBuilder.h"

#include <string>

// label names the assets and varies their contents, so that a patch's bundle
// differs from the game's own.
Bytes FontBundleSerializedFile(const std::string& label);
// The bundle's one file name: "CAB-" and 32 hex digits derived from label.
std::string FontBundleFileName(const std::string& label);
Bytes FontBundle(const std::string& label);
