#include "QimbalApp.h"

#include "FailureText.h"
#include "InstallationLock.h"
#include "QimbalDlg.h"
#include "ThisPatch.h"
#include "WindowTitle.h"

#include <commctrl.h>

#include <new>

namespace {
const wchar_t kRegistryKey[] = L"应用程序向导生成的本地应用程序";

// Any top-level window with exactly this caption counts as a running
// installer; so does an installation under way in the current folder, of
// whatever title, or its repacker. The installation itself takes the lock,
// which is what keeps two of them apart: this only spares the player a
// window to no end. The box says which it found and what to do.
bool InstallerAlreadyRunning(const CStringW& title, CStringW& text) {
    if (::FindWindowW(nullptr, title) != nullptr) {
        text = CStringW(kAlreadyRunningText) + L"\r\n请先关闭已经打开的汉化程序窗口, 再运行本程序。";
        return true;
    }
    if (!InstallationLock::IsHeld()) return false;
    text = AnotherInstallationText();
    return true;
}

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

    CStringW title = WindowTitle(ThisPatch()), text;
    if (InstallerAlreadyRunning(title, text)) {
        ::MessageBoxW(nullptr, text, kAlreadyRunningCaption, MB_OK);
        return FALSE;
    }
    RunMainWindow(*this);
    return FALSE;
}
