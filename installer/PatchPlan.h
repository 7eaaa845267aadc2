#pragma once
// What this installer installs, in the terms the installation and the window
// use: the built-in patch's values, or those of the description that
// qimbal-pack wrote into the payload (PatchDescription.h), read once from the
// archive where it lies in memory.
#include "CString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PatchPlan {
    bool described = false;  // the payload carries a description
    bool damaged = false;    // it does, but not as qimbal-pack writes one: nothing may be installed
    CStringW title, version;
    CStringW marker;                   // ".\External\Langs.enc": proves the current folder is the game's
    std::vector<CStringW> assetFiles;  // ".\Brinefall_Data\resources.assets", rebuilt in this order
    CStringW repacker;                 // ".\Brinefall_Data\Ostrak.exe", beside the first asset file
    // Described patches only; empty where the description leaves them out.
    CStringW webPage, caption, credits;
};

// The values of the built-in patch.
PatchPlan BuiltInPatchPlan();

// The plan of the payload archive (bytes in memory): the built-in patch when
// it has no description; damaged (with the built-in title) when its
// description cannot be read or is not what qimbal-pack writes.
PatchPlan PlanOfPayload(const uint8_t* archive, size_t size);

// A path of the description ("Ld30_Data/mainData") as the installation names
// it (".\Ld30_Data\mainData").
CStringW GamePath(const std::string& entryName);
// And back: a path of the installation (".\Ld30_Data\mainData") as the
// payload names it ("Ld30_Data/mainData"); the description's paths are ASCII.
std::string EntryNameOf(const CStringW& gamePath);
