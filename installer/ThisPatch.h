#pragma once
// The payload embedded in this program, and what it installs (PatchPlan),
// read from it once, before the window opens: the window's title, the
// single-instance check, the messages and the installation all go by it.
#include "PatchPlan.h"

#include <windows.h>

// The archive where the program's resource lies. A missing resource gives no
// bytes, which the extraction reports as an unreadable archive.
struct Payload {
    const void* bytes;
    DWORD size;
};
Payload EmbeddedPayload();

const PatchPlan& ThisPatch();
