// The install commands and the window's side of the installation: the
// payload taken from the program's resources, the progress shown, and each
// result of the steps turned into its messages.
#include "QimbalDlg.h"

#include "Installation.h"
#include "QimbalConfig.h"
#include "WindowTitle.h"

namespace {
const wchar_t kPayloadType[] = L"dat";

const wchar_t kMakerCaption[] = L"Qimbal组出品";
const wchar_t kErrorCaption[] = L"错误";
const wchar_t kNotGameFolder[] = L"请将本程序放到游戏主目录下运行!";
const wchar_t kInstallFailed[] = L"汉化安装失败\r\n";
const wchar_t kInstallDone[] = L"汉化完成!";
const wchar_t kCannotOpenArchive[] = L"打开文件错误";
const wchar_t kCannotExtract[] = L"解压文件错误";
const wchar_t kExtracting[] = L"汉化中...请稍候...!";

CStringW CompletionText() {
    CStringW text;
    text.Format(L"\r\n《%s》汉化成功!\r\n\r\n"
                L"翻译: Qimbal组\r\n"
                L"校对: Qimbal组\r\n"
                L"程序: Qimbal组\r\n"
                L"美工: Qimbal组\r\n\r\n"
                L"Qimbal组出品  %s",
                kGameTitle, QIMBAL_WEB_PAGE);
    return text;
}

// The archive embedded in the program. A missing resource gives no bytes,
// which the extraction reports as an unreadable archive.
struct Payload {
    const void* bytes;
    DWORD size;
};

Payload EmbeddedPayload() {
    HINSTANCE module = AfxGetInstanceHandle();
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_PAYLOAD), kPayloadType);
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    DWORD size = bytes ? ::SizeofResource(module, resource) : 0;
    return Payload{bytes, size};
}

// The extraction's progress on the window's progress bar and status label.
class WindowProgress : public ExtractionProgress {
public:
    WindowProgress(CWnd& window, CProgressCtrl& bar) : m_window(window), m_bar(bar) {}

    void ExtractionStarts(int entryCount) override {
        m_bar.SetRange(0, static_cast<short>(entryCount));
        m_bar.SetStep(1);
        m_bar.ShowWindow(SW_SHOWNORMAL);
        m_window.SetDlgItemText(IDC_STATUS, kExtracting);
    }
    void EntryReached(int position) override { m_bar.SetPos(position); }

private:
    CWnd& m_window;
    CProgressCtrl& m_bar;
};
}  // namespace

void CQimbalDlg::OnBnClickedInstall() {
    if (InstallPatch() != 0) MessageBox(kInstallFailed, kErrorCaption, MB_OK);
    OpenMakerWebPage();
    OnCancel();
}

// Ends the dialog first, then installs; the dialog's result stays IDOK.
void CQimbalDlg::OnBnClickedOk() {
    OnOK();
    if (InstallPatch() != 0) MessageBox(kInstallFailed, kErrorCaption, MB_OK);
    OpenMakerWebPage();
}

// A stopped installation is undone when the installation object goes, after
// the messages here; the failure message of the install command follows that.
// A stopped repacker run has no message of its own.
int CQimbalDlg::InstallPatch() {
    Installation installation;
    Payload payload = EmbeddedPayload();
    InstallResult prepared = installation.Prepare(payload.bytes, payload.size);
    if (prepared == InstallResult::NotGameFolder) MessageBox(kNotGameFolder, kMakerCaption, MB_OK);
    if (prepared == InstallResult::AnotherInstallationRuns) MessageBox(kAlreadyRunningText, kAlreadyRunningCaption, MB_OK);
    if (prepared != InstallResult::Succeeded) return 1;
    if (ExtractPayload(installation) != 0) return 1;
    if (installation.Complete() != InstallResult::Succeeded) return 1;

    SetDlgItemText(IDC_STATUS, kInstallDone);
    MessageBox(CompletionText(), kMakerCaption, MB_OK);
    return 0;
}

// A failed move to the next entry has no message of its own; the install
// command reports it.
int CQimbalDlg::ExtractPayload(Installation& installation) {
    WindowProgress progress(*this, m_progress);
    InstallResult extracted = installation.Extract(progress);
    if (extracted == InstallResult::ArchiveUnreadable) MessageBox(kCannotOpenArchive, kErrorCaption, MB_OK);
    if (extracted == InstallResult::EntryNotExtracted) MessageBox(kCannotExtract, kErrorCaption, MB_OK);
    return extracted == InstallResult::Succeeded ? 0 : 1;
}
