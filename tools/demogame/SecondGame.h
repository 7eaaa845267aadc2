#pragma once
// A second example game, for a patch of a game that is not the built-in one:
// its data folder is Ld30_Data, and it keeps its texts, its font and its
// pictures in three asset files and a bundle, as games of the engine do:
//   Ld30_Data/mainData                   two text assets (the dialogue, the menu)
//   Ld30_Data/sharedassets0.assets       a font
//   Ld30_Data/level1                     a texture and a game object
//   Ld30_Data/Fonts/dialogue.assetbundle  a UnityFS bundle of a glyph atlas and its glyph table,
//                                        and a resource stream
//   Ld30_Data/StreamingAssets/credits.txt  a plain file that a patch replaces whole
#include <string>

extern const char* const kSecondGameAssetFiles[4];

// Creates the folders as needed and writes the files, replacing any earlier
// ones; update: the game's next version, whose level1 holds one object more
// after the two a patch replaces. False with a reason when a folder or file
// cannot be written.
bool WriteSecondGame(const std::string& folder, bool update, std::string& error);
