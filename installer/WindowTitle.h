#pragma once
// The text that names the installer's main window: its caption, and the
// title by which a second start recognises a running installer.
#include "CString.h"

extern const wchar_t kGameTitle[];    // the game's display title
extern const wchar_t kPatchVersion[]; // the patch version

struct PatchPlan;

// The built-in patch's title, and that of the patch plan.
CStringW WindowTitle();
CStringW WindowTitle(const PatchPlan& plan);

// The box of an installer that finds another one running, by its window
// title at start-up or by the game folder's lock at installation.
extern const wchar_t kAlreadyRunningText[];
extern const wchar_t kAlreadyRunningCaption[];
