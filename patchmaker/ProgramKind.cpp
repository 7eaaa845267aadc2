/*
 * Turns a machine number into words and refuses a repacker whose processor, file kind or subsystem
 * does not suit the installer, giving the first mismatch as the reason.
 */
#include "ProgramKind.h"

#include <cstdio>

std::string MachineName(uint16_t machine) {
    switch (machine) {
    case kMachineI386: return "32-bit Windows (x86)";
    case kMachineAmd64: return "64-bit Windows (x64)";
    }
    char text[32];
    std::snprintf(text, sizeof text, "machine 0x%04X", machine);
    return text;
}

bool CheckRepackerKind(const PeImage& repacker, const PeImage& installer, std::string& error) {
    if (repacker.Machine() != installer.Machine()) {
        error = "not a " + MachineName(installer.Machine()) + " program like the installer; it is made for " +
                MachineName(repacker.Machine());
        return false;
    }
    // A DLL commonly carries the executable flag too, so that flag alone does not tell a program
    // from a library.
    if (!(repacker.FileCharacteristics() & kFileExecutable) || (repacker.FileCharacteristics() & kFileDll)) {
        error = "a library, not a program the installer can start";
        return false;
    }
    if (repacker.Subsystem() != kSubsystemConsole) {
        error = "not a console program; the repacker the installer starts is one";
        return false;
    }
    return true;
}
