#pragma once
// A third example game, of a later engine (2021.3: serialized format 22, no
// type trees, as player builds store them), for a patch of such a game; its
// data folder is Nightfall_Data:
//   Nightfall_Data/globalgamemanagers     the scripts' MonoScripts
//   Nightfall_Data/level0                 game objects and two script objects with texts
//   Nightfall_Data/sharedassets0.assets   a material and a texture's game object
//   Nightfall_Data/resources.assets       a text asset (the credits) and a font
#include <string>

extern const char* const kLaterGameAssetFiles[4];

// Creates the folders as needed and writes the files, replacing any earlier
// ones. False with a reason when a folder or file cannot be written.
bool WriteLaterGame(const std::string& folder, std::string& error);
