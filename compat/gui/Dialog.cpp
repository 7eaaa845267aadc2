/*
 * Runs modal dialogs over the Win32 dialog manager and routes their messages through message maps.
 * DoModal hands the object to DialogProc, which stores it in the window and passes later messages
 * to HandleMessage; that finds an entry and invokes it. File exceptions from handlers are reported
 * there and do not travel on through the system's code.
 */
#include "Dialog.h"

#include "CFile.h"
#include "FileErrorReport.h"
#include "PaintDC.h"
#include "WinApp.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    // A control is bound once; later exchanges, such as the one in OnOK, leave its handle alone.
    if (!control.m_hWnd) control.m_hWnd = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

INT_PTR CDialog::DoModal() {
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    INT_PTR result = ::DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner, DialogProc,
                                       reinterpret_cast<LPARAM>(this));
    // The window is gone once the call returns, so the handle must not outlive it.
    m_hWnd = nullptr;
    return result;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    // FALSE fills the controls when the dialog opens, TRUE reads them back on OK.
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The pointer is stored and m_hWnd set before OnInitDialog, which needs the handle and may
        // cause further messages to arrive while it runs.
        CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
        try {
            return dialog->OnInitDialog();
        } catch (CFileException* e) {
            ReportFileError(window, *e);
            e->Delete();
            return TRUE;
        }
    }
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no pointer yet and get FALSE.
    CDialog* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
    return dialog ? dialog->HandleMessage(message, wParam) : FALSE;
}

// Commands the dialog does not handle go on to the application, as menu and
// help commands do in the class library.
const MessageMapEntry* CDialog::FindHandler(UINT message, UINT code, UINT id, CCmdTarget*& target) const {
    // The member pointer in the entry must be called on the object whose map held it, so target
    // changes along with the map searched.
    target = const_cast<CDialog*>(this);
    if (const MessageMapEntry* entry = FindMessageEntry(message, code, id)) return entry;
    CWinApp* app = AfxGetApp();
    if (message != WM_COMMAND || !app) return nullptr;
    target = app;
    return app->FindMessageEntry(message, code, id);
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam) {
    // WM_COMMAND packs the notification code in the high word and the control's id in the low one.
    UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    UINT id = message == WM_COMMAND ? LOWORD(wParam) : 0;
    CCmdTarget* target = nullptr;
    const MessageMapEntry* entry = FindHandler(message, code, id, target);
    // FALSE leaves the message to the dialog manager's default handling.
    return entry ? Invoke(*entry, *target) : FALSE;
}

INT_PTR CDialog::Invoke(const MessageMapEntry& entry, CCmdTarget& target) {
    try {
        // The dialog manager passes the result of WM_QUERYDRAGICON straight back.
        if (entry.onCursor) return reinterpret_cast<INT_PTR>((target.*entry.onCursor)());
        (target.*entry.onVoid)();
    } catch (CFileException* e) {
        ReportFileError(m_hWnd, *e);
        e->Delete();
    }
    return TRUE;
}

// Constructing and destroying the paint context validates the window; without that Windows would
// keep sending WM_PAINT.
void CDialogEx::OnPaint() { CPaintDC dc(this); }
