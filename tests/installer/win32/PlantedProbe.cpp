// A DLL that does nothing: the DLL search test plants it beside the test
// program and checks that loading it by name no longer finds it.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
