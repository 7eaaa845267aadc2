/*
 * Decides by name alone whether a DLL may be imported, looking first in the fixed system list and
 * then in the caller's side-by-side list; a name found in neither is refused.
 */
#include "ImportPolicy.h"

#include <cctype>

namespace {
const char* const kAlwaysFromSystemFolder[] = {
    "ntdll.dll",    "kernel32.dll", "advapi32.dll", "user32.dll",   "gdi32.dll",    "shell32.dll",
    "shlwapi.dll",  "comdlg32.dll", "ole32.dll",    "oleaut32.dll", "msvcrt.dll",   "imm32.dll",
    "imagehlp.dll", "psapi.dll",    "rpcrt4.dll",   "sechost.dll",  "setupapi.dll", "ws2_32.dll",
};

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values, so each char passes through unsigned char before
    // it is folded. COMDLG32.DLL thus equals comdlg32.dll, while kernel32.dll.evil already fell
    // out on its length, 17 against 12.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

bool IsAllowedImport(const std::string& name, const std::vector<std::string>& sideBySide) {
    for (const char* known : kAlwaysFromSystemFolder)
        if (SameName(name, known)) return true;
    for (const std::string& bound : sideBySide)
        if (SameName(name, bound)) return true;
    return false;
}
