// The program's entry point: the application object was constructed during
// static initialisation; run it.
#include "DllSearch.h"
#include "WinApp.h"

extern "C" int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    RestrictDllSearchToSystemFolder();
    CWinApp* app = AfxGetApp();
    if (!app) return -1;  // a program without an application object
    app->AttachToProcess(instance);
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
