/*
 * Window operations that need more than one system call.
 */
#include "Wnd.h"

#include "WinApp.h"

#include <vector>

CStringW CWnd::GetWindowText() const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    // The reported length can exceed the real one, so the string is built from the count copied.
    int copied = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
    return CStringW(text.data(), copied);
}

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
    if (!caption) caption = AfxGetApp() ? AfxGetApp()->m_pszAppName : L"";
    return ::MessageBoxW(m_hWnd, text, caption, type);
}
