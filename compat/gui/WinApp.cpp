/*
 * Keeps a process-wide pointer to the application object, gives that object its module handle and
 * name, and pumps messages until the program quits.
 */
#include "WinApp.h"

namespace {
CWinApp* g_app = nullptr;

CStringW ExecutableTitle() {
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    CStringW name(path, static_cast<int>(length));
    int slash = name.ReverseFind(L'\\');
    if (slash >= 0) name = name.Mid(slash + 1);
    int dot = name.ReverseFind(L'.');
    // A leading dot is kept: "tool.exe" becomes "tool", but ".exe" stays whole.
    if (dot > 0) name = name.Left(dot);
    return name;
}
}  // namespace

int CWinThread::Run() {
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return ExitInstance();
}

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR appName)
    : m_hInstance(nullptr), m_pszAppName(nullptr), m_pszRegistryKey(nullptr), m_appName(appName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

void CWinApp::AttachToProcess(HINSTANCE instance) {
    m_hInstance = instance;
    if (m_appName.IsEmpty()) m_appName = ExecutableTitle();
    // Set last, because it points into m_appName's buffer and a later assignment could leave it
    // dangling.
    m_pszAppName = m_appName;
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
    m_registryKey = key;
    m_pszRegistryKey = m_registryKey;
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(id)); }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : ::GetModuleHandleW(nullptr); }
