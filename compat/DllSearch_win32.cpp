#include "DllSearch.h"

#include <windows.h>

namespace {
typedef BOOL(WINAPI* SetDefaultDllDirectoriesCall)(DWORD);
}  // namespace

// Looked up by name: a direct call would stop the program from starting at all
// on a system that lacks it.
bool RestrictDllSearchToSystemFolder() {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    FARPROC found = kernel ? ::GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr;
    if (!found) return false;
    SetDefaultDllDirectoriesCall setDefault =
        reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void*>(found));
    return setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}
