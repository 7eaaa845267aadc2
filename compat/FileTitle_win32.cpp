#include "FileApi.h"

#include <windows.h>

namespace {
typedef short(WINAPI* GetFileTitleCall)(LPCSTR, LPSTR, WORD);

// Loaded once and kept: the program ends soon after it asks. The search is the
// system folder's alone, as for every library the program loads.
GetFileTitleCall TheGetFileTitle() {
    static GetFileTitleCall call = []() -> GetFileTitleCall {
        HMODULE library = ::LoadLibraryExA("comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!library) library = ::LoadLibraryA("comdlg32.dll");  // a system without the flag
        FARPROC found = library ? ::GetProcAddress(library, "GetFileTitleA") : nullptr;
        return reinterpret_cast<GetFileTitleCall>(reinterpret_cast<void*>(found));
    }();
    return call;
}
}  // namespace

// -1, as for a name without a title, where the library cannot be had.
short FileDisplayTitle(const char* path, char* buffer, unsigned short bufferSize) {
    GetFileTitleCall call = TheGetFileTitle();
    return call ? call(path, buffer, bufferSize) : -1;
}
