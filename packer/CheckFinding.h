#pragma once
// What the patch check found: one finding per replacement file, and findings
// that concern no single file (the asset file, the folder).
#include "CString.h"
#include "ObjectClasses.h"

#include <cstdint>
#include <vector>

enum class CheckStatus { Ok, Warning, Error };

struct CheckFinding {
    bool hasFile = false;
    CStringA file;  // the name in the replacement folder
    CheckStatus status = CheckStatus::Ok;
    bool hasIndex = false;  // the object the file replaces
    uint32_t index = 0;
    const char* className = "";
    bool hasName = false;
    CStringA objectName;
    CStringA reason;   // every problem, "; " between them; empty when ok
    CStringA suggest;  // the name a misnumbered file should have; empty when none
    // A warning that the patch maker does not build an installer over
    // unless told to: a file the check could not vouch for, which a
    // player's game may fail on.
    bool stopsPatch = false;

    // Raises the status to at least status and adds the reason.
    void Add(CheckStatus status, const CStringA& why);
};

struct CheckResult {
    CStringA assetFile;  // as the command line named it
    CStringA folder;     // the replacement folder checked
    std::vector<CheckFinding> findings;

    int Count(CheckStatus status) const;
};
