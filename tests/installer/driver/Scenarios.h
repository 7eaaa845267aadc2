#pragma once
// The ways a player meets the installer, each run against Qimbal.exe in a
// prepared game folder and checked against what the player and the folder
// should see.
#include "Report.h"
#include "Screenshot.h"

#include <string>

struct ScenarioSetup {
    std::wstring qimbal;   // Qimbal.exe as built
    std::wstring game;     // the game folder (or any folder, for "outside")
    std::wstring expect;   // expected files: resources.assets.{original,patched}, Fonts.assetbundle.{original,patched}
    std::wstring work;     // a folder for the driver's own files (payload variants)
    std::wstring payload;  // a payload archive the test script made, for the scenarios that need one
    Screenshots shots;
};

// Runs the named scenario; false when the name is unknown.
bool RunScenario(const std::wstring& name, const ScenarioSetup& setup, Report& report);
const wchar_t* ScenarioNames();
