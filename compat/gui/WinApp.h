#pragma once
// The application object. A program defines exactly one, as a global; its
// constructor registers it, and the entry point in AppMain.cpp finds it and
// runs InitInstance, then either the message loop or ExitInstance.
#include "Wnd.h"

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWinThread : public CCmdTarget {
public:
    CWinThread() : m_pMainWnd(nullptr) {}
    virtual BOOL InitInstance() { return FALSE; }
    virtual int ExitInstance() { return 0; }
    // The message loop, for a program whose InitInstance returns TRUE.
    virtual int Run();

    CWnd* m_pMainWnd;
};

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override { return 0; }

    // Names where the program's settings would live. Only remembered: the
    // programs read and write no settings.
    void SetRegistryKey(LPCWSTR key);
    HICON LoadIcon(UINT id) const;
    // Help for the application; the programs ship no help file, so there is nothing to open.
    void OnHelp() {}

    // Called once by the entry point before InitInstance.
    void AttachToProcess(HINSTANCE instance);

    HINSTANCE m_hInstance;
    LPCWSTR m_pszAppName;      // the constructor's name, else the executable's name without extension
    LPCWSTR m_pszRegistryKey;  // null until SetRegistryKey

    DECLARE_MESSAGE_MAP()

private:
    CStringW m_appName;
    CStringW m_registryKey;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
