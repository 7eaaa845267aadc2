#pragma once
// A stand-in for the game's installed folder, with the three files the patch
// touches: External/Langs.enc (the folder marker), External/Fonts.assetbundle
// and Brinefall_Data/resources.assets.
#include <string>

extern const char kDemoLangsPath[];      // "External/Langs.enc"
extern const char kDemoFontsPath[];      // "External/Fonts.assetbundle"
extern const char kDemoResourcesPath[];  // "Brinefall_Data/resources.assets"
extern const char kDemoFontLabel[];      // label of the game's own font bundle

// Creates the folders as needed and writes the three files, replacing any
// earlier ones. False with a reason when a folder or file cannot be written.
bool WriteDemoGame(const std::string& folder, std::string& error);
