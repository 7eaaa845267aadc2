#include "QimbalApp.h"

#include "QimbalDlg.h"
#include "WindowTitle.h"

#include <commctrl.h>

#include <new>

namespace {
const wchar_t kRegistryKey[] = L"应用程序向导生成的本地应用程序";

// The single-instance rule rests on the window title alone: any top-level
// window with exactly this caption counts as a running installer.
bool InstallerAlreadyRunning(const CStringW& title) { return ::FindWindowW(nullptr, title) != nullptr; }

void RunMainWindow(CWinApp& app) {
    CShellManager* shellManager = new (std::nothrow) CShellManager;
    CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
    app.SetRegistryKey(kRegistryKey);

    CQimbalDlg dialog;
    app.m_pMainWnd = &dialog;
    dialog.DoModal();  // every way out of the window ends the program alike
    app.m_pMainWnd = nullptr;

    delete shellManager;
}
}  // namespace

CQimbalApp theApp;

BEGIN_MESSAGE_MAP(CQimbalApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CQimbalApp::CQimbalApp() {}

CQimbalApp::~CQimbalApp() {}

// Returns FALSE in every case: the program has no message loop of its own.
BOOL CQimbalApp::InitInstance() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinApp::InitInstance();

    CStringW title = WindowTitle();
    if (InstallerAlreadyRunning(title)) {
        ::MessageBoxW(nullptr, L"汉化程序已运行!", L"错误", MB_OK);
        return FALSE;
    }
    RunMainWindow(*this);
    return FALSE;
}
