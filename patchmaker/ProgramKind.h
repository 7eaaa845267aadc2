#pragma once
// What kind of Windows program a PE image is, in words for messages, and
// whether it can be the repacker that an installer starts.
#include "PeImage.h"

#include <string>

// "32-bit Windows (x86)", "64-bit Windows (x64)" or the machine number.
std::string MachineName(uint16_t machine);

// The repacker runs hidden as a console program on the installer's processor:
// false and the reason when repacker is a library, a window program or made
// for another processor.
bool CheckRepackerKind(const PeImage& repacker, const PeImage& installer, std::string& error);
