#pragma once
// Modal dialogs over dialog template resources, with data exchange between
// the dialog object's members and its controls.
#include "Wnd.h"

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;  // TRUE: from the controls into the members
    CDialog* m_pDlgWnd;
};

// Binds a member control object to the dialog's control with that id, the first
// time data is exchanged.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Runs the dialog until one of its handlers ends it; returns the result
    // given to EndDialog, or -1 when the dialog could not be created.
    virtual INT_PTR DoModal();
    void EndDialog(int result) { ::EndDialog(m_hWnd, result); }
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    virtual void OnOK();
    virtual void OnCancel();

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam);
    // Runs one handler; a file error it raises is reported and ends only the handler.
    INT_PTR Invoke(const MessageMapEntry& entry, CCmdTarget& target);
    const MessageMapEntry* FindHandler(UINT message, UINT code, UINT id, CCmdTarget*& target) const;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};

class CDialogEx : public CDialog {
public:
    explicit CDialogEx(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

protected:
    // Validates the window; the dialog manager has already erased the background
    // and the controls paint themselves.
    void OnPaint();
};
