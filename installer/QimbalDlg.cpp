/*
 * Runs the installer's window around the installation: it sets up the icon, title and progress
 * bar, draws the icon while minimised, and handles leaving. The plan from ThisPatch goes into the
 * title and decides which web page, if any, opens on exit.
 */
#include "QimbalDlg.h"

#include "QimbalConfig.h"
#include "ThisPatch.h"
#include "WindowTitle.h"

#include <shellapi.h>

CQimbalDlg::CQimbalDlg(CWnd* parent) : CDialogEx(IDD, parent) { m_hIcon = AfxGetApp()->LoadIcon(IDI_APP_ICON); }

CQimbalDlg::~CQimbalDlg() {}

// Esc and the close box arrive as IDCANCEL, so they share the exit button's handler and its busy
// check.
BEGIN_MESSAGE_MAP(CQimbalDlg, CDialogEx)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDOK, &CQimbalDlg::OnBnClickedOk)
    ON_BN_CLICKED(IDCANCEL, &CQimbalDlg::OnBnClickedExit)
    ON_BN_CLICKED(IDC_EXIT, &CQimbalDlg::OnBnClickedExit)
    ON_BN_CLICKED(IDC_INSTALL, &CQimbalDlg::OnBnClickedInstall)
END_MESSAGE_MAP()

void CQimbalDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

BOOL CQimbalDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_progress to its control.
    CDialogEx::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWindowText(WindowTitle(ThisPatch()));
    return TRUE;  // the focus goes to the first tab stop, the install button
}

// Minimised, the window shows the application icon centred in its client area.
void CQimbalDlg::OnPaint() {
    if (!IsIconic()) {
        CDialogEx::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int iconWidth = ::GetSystemMetrics(SM_CXICON);
    int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(&client);
    // Adding 1 rounds an odd gap up: a client area 37 wide with a 32-wide icon gives (37 - 32 + 1)
    // / 2 = 3.
    int x = (client.right - client.left - iconWidth + 1) / 2;
    int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CQimbalDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

// A described patch opens its own page, or none when it names none.
void CQimbalDlg::OpenMakerWebPage() {
    const PatchPlan& patch = ThisPatch();
    if (patch.described && patch.webPage.IsEmpty()) return;
    CStringW page = patch.described ? patch.webPage : CStringW(QIMBAL_WEB_PAGE);
    ::ShellExecuteW(nullptr, L"open", page, nullptr, nullptr, SW_SHOWNORMAL);
}

void CQimbalDlg::OnBnClickedExit() {
    if (m_busy) return;
    OpenMakerWebPage();
    // Ends the modal dialog, so the page is opened before it.
    OnCancel();
}
