// The install commands and the window's side of the installation: the
// payload taken from the program's resources, the progress shown, and each
// result of the steps turned into its messages.
#include "QimbalDlg.h"

#include "BarMoves.h"
#include "FailureText.h"
#include "FileErrorReport.h"
#include "Installation.h"
#include "QimbalConfig.h"
#include "ThisPatch.h"
#include "WindowTitle.h"

namespace {

const wchar_t kMakerCaption[] = L"Qimbal组出品";
const wchar_t kErrorCaption[] = L"错误";
const wchar_t kNotGameFolder[] = L"请将本程序放到游戏主目录下运行!";
const wchar_t kInstallFailed[] = L"汉化安装失败\r\n";
const wchar_t kInstallDone[] = L"汉化完成!";
const wchar_t kCannotOpenArchive[] = L"打开文件错误";
const wchar_t kCannotExtract[] = L"解压文件错误";
const wchar_t kExtracting[] = L"汉化中...请稍候...!";

// A described patch's caption of the message boxes, or the maker's.
CStringW MakerCaption() {
    const PatchPlan& patch = ThisPatch();
    return patch.described && !patch.caption.IsEmpty() ? patch.caption : CStringW(kMakerCaption);
}

// A described patch's: its title, its credits, its caption and web page, where given.
CStringW DescribedCompletionText(const PatchPlan& patch) {
    CStringW text;
    text.Format(L"\r\n《%s》汉化成功!\r\n\r\n", patch.title.GetString());
    if (!patch.credits.IsEmpty()) text += patch.credits + L"\r\n\r\n";
    text += MakerCaption();
    if (!patch.webPage.IsEmpty()) text += L"  " + patch.webPage;
    return text;
}

CStringW CompletionText() {
    if (ThisPatch().described) return DescribedCompletionText(ThisPatch());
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

// The installation's progress on the window's progress bar and status
// label: one step for each entry of the archive, then one for each percent of
// the repack. Of the extraction's steps the bar is sent only those that move
// it (BarMoves), so that a patch of many small files does not wait for its
// redrawing. While the repacker runs, the window answers its messages; its
// commands are refused meanwhile (CQimbalDlg::m_busy).
class WindowProgress : public ExtractionProgress, public RepackerWatcher {
public:
    WindowProgress(CWnd& window, CProgressCtrl& bar) : m_window(window), m_bar(bar), m_entries(0) {}

    void ExtractionStarts(int entryCount) override {
        m_entries = entryCount;
        const int range = entryCount + kRepackSteps;
        // In 32 bits: a patch of more than 32,667 files would wrap a 16-bit range.
        m_bar.SetRange32(0, range);
        m_bar.SetStep(1);
        m_bar.ShowWindow(SW_SHOWNORMAL);
        RECT bar = {};
        ::GetClientRect(m_bar.m_hWnd, &bar);
        m_moves.Start(range, bar.right - bar.left);
        m_window.SetDlgItemText(IDC_STATUS, kExtracting);
    }
    void EntryReached(int position) override {
        if (m_moves.Shows(position)) m_bar.SetPos(position);
    }
    void RepackerAdvanced(int percent) override { m_bar.SetPos(m_entries + percent); }
    void WhileRepackerRuns() override {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {  // for the loop that runs after this one
                ::PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            if (::IsDialogMessageW(m_window.m_hWnd, &message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

private:
    static const int kRepackSteps = 100;

    CWnd& m_window;
    CProgressCtrl& m_bar;
    int m_entries;
    BarMoves m_moves;
};

// While this lives the window is busy: both buttons disabled, and its
// commands refused through the flag.
class WindowBusy {
public:
    WindowBusy(CWnd& window, bool& busy) : m_window(window), m_busy(busy) {
        m_busy = true;
        Enable(FALSE);
    }
    ~WindowBusy() {
        Enable(TRUE);
        m_busy = false;
    }

private:
    void Enable(BOOL enable) {
        for (int id : {IDC_INSTALL, IDC_EXIT}) ::EnableWindow(::GetDlgItem(m_window.m_hWnd, id), enable);
    }
    CWnd& m_window;
    bool& m_busy;
};

// The status label's text as it was before the installation, back unless the
// installation succeeds (a file error that leaves the command included).
class StatusRestored {
public:
    explicit StatusRestored(CWnd& window) : m_window(window), m_kept(false) {
        wchar_t text[256] = {};
        ::GetDlgItemTextW(m_window.m_hWnd, IDC_STATUS, text, 256);
        m_text = text;
    }
    ~StatusRestored() {
        if (!m_kept) m_window.SetDlgItemText(IDC_STATUS, m_text);
    }
    void Keep() { m_kept = true; }

private:
    CWnd& m_window;
    CStringW m_text;
    bool m_kept;
};
}  // namespace

// A failure that the player can see to (a game file in use, a full disk)
// leaves the window open for another try, as a file error does.
void CQimbalDlg::OnBnClickedInstall() {
    if (m_busy) return;
    if (InstallPatch() != 0) {
        if (!m_failureText.IsEmpty()) MessageBox(m_failureText, kErrorCaption, MB_OK);
        if (m_canRetry) return;
    }
    OpenMakerWebPage();
    OnCancel();
}

// Ends the dialog first, then installs; the dialog's result stays IDOK.
void CQimbalDlg::OnBnClickedOk() {
    if (m_busy) return;
    OnOK();
    if (InstallPatch() != 0 && !m_failureText.IsEmpty()) MessageBox(m_failureText, kErrorCaption, MB_OK);
    OpenMakerWebPage();
}

// A stopped installation is undone after the messages here, and before the
// failure message of the install command; an original that could not go back
// is named in between. A file error is caught here: the installation is
// undone, and its box (the window's standard text for it, then why and what
// to do) stands for the failure message. The failure message, with why and
// what to do, is left in m_failureText for the install command.
int CQimbalDlg::InstallPatch() {
    StatusRestored status(*this);
    Installation installation(ThisPatch());
    m_failureText = CStringW();
    m_canRetry = false;
    m_causeShown = false;
    InstallResult result = InstallResult::Succeeded;
    CFileException* fileError = nullptr;
    try {
        result = RunInstallation(installation);
    } catch (CFileException* e) {
        fileError = e;
        result = installation.ExplainFileError(*e);
    }
    if (result == InstallResult::Succeeded) {
        status.Keep();
        SetDlgItemText(IDC_STATUS, kInstallDone);
        MessageBox(CompletionText(), MakerCaption(), MB_OK);
        ReportFolderNotPutBack(installation);
        return 0;
    }
    std::vector<CStringW> notBack = installation.RollBack();
    ReportNotPutBack(installation, notBack);
    ReportFolderNotPutBack(installation);
    const bool allPutBack = notBack.empty() && installation.FoldersNotPutBack().empty();
    CStringW why = WhyAndWhatToDo(result, installation.Detail(), allPutBack);
    if (fileError) {
        CStringW text = CStringW(FileErrorText(fileError->m_cause)) + L"\r\n" + why;
        fileError->Delete();
        MessageBox(text, AfxGetApp()->m_pszAppName, MB_OK | MB_ICONEXCLAMATION);
    }
    m_canRetry = fileError != nullptr || CanBeRetried(result);
    // Where a box of the step already said why and what to do, this one does not say it again.
    if (!fileError) m_failureText = CStringW(kInstallFailed) + (m_causeShown ? CStringW() : why);
    return 1;
}

void CQimbalDlg::ReportNotPutBack(const Installation& installation, const std::vector<CStringW>& notBack) {
    if (notBack.empty()) return;
    std::vector<FileNotPutBack> files;
    for (const CStringW& file : notBack) files.push_back(FileNotPutBack{file, installation.KeptOriginalOf(file)});
    MessageBox(NotPutBackText(files), kErrorCaption, MB_OK);
}

void CQimbalDlg::ReportFolderNotPutBack(const Installation& installation) {
    for (const Installation::FolderNotBack& folder : installation.FoldersNotPutBack())
        MessageBox(FolderNotPutBackText(folder.folder, folder.aside), kErrorCaption, MB_OK);
}

// The steps with the messages of their own failures, each with why and what to do.
InstallResult CQimbalDlg::RunInstallation(Installation& installation) {
    Payload payload = EmbeddedPayload();
    InstallResult prepared = installation.Prepare(payload.bytes, payload.size);
    if (prepared == InstallResult::NotGameFolder)
        MessageBox(CStringW(kNotGameFolder) + L"\r\n" + WhyAndWhatToDo(prepared, installation.Detail()), MakerCaption(),
                   MB_OK);
    // A description changed on its way is a damaged patch, as an unreadable archive is.
    if (prepared == InstallResult::DescriptionDamaged)
        MessageBox(kCannotOpenArchive + (L"\r\n" + WhyAndWhatToDo(prepared, installation.Detail())), kErrorCaption,
                   MB_OK);
    if (prepared == InstallResult::AnotherInstallationRuns)
        MessageBox(AnotherInstallationText(), kAlreadyRunningCaption, MB_OK);
    m_causeShown = prepared == InstallResult::NotGameFolder || prepared == InstallResult::DescriptionDamaged ||
                   prepared == InstallResult::AnotherInstallationRuns;
    if (prepared != InstallResult::Succeeded) return prepared;
    WindowProgress progress(*this, m_progress);
    InstallResult extracted = ExtractPayload(installation, progress);
    if (extracted != InstallResult::Succeeded) return extracted;
    WindowBusy busy(*this, m_busy);
    return installation.Complete(progress);
}

// A failed move to the next entry has no message of its own; the install
// command reports it. A game file in use, or a full disk, is no damaged
// archive: the install command's message says so.
InstallResult CQimbalDlg::ExtractPayload(Installation& installation, ExtractionProgress& progress) {
    InstallResult extracted = installation.Extract(progress);
    CStringW why = L"\r\n" + WhyAndWhatToDo(extracted, installation.Detail());
    if (extracted == InstallResult::ArchiveUnreadable) MessageBox(kCannotOpenArchive + why, kErrorCaption, MB_OK);
    if (extracted == InstallResult::EntryNotExtracted || extracted == InstallResult::EntryNameRefused)
        MessageBox(kCannotExtract + why, kErrorCaption, MB_OK);
    m_causeShown = extracted == InstallResult::ArchiveUnreadable || extracted == InstallResult::EntryNotExtracted ||
                   extracted == InstallResult::EntryNameRefused;
    return extracted;
}
