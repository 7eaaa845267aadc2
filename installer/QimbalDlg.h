#pragma once
// The installer's main window: the game's picture with the install and exit
// buttons, the progress bar of the extraction, and the installation itself.
#include "Gui.h"
#include "InstallResult.h"
#include "resource.h"

#include <vector>

class ExtractionProgress;
class Installation;

class CQimbalDlg : public CDialogEx {
public:
    explicit CQimbalDlg(CWnd* parent = nullptr);
    ~CQimbalDlg() override;

    enum { IDD = IDD_MAIN_DIALOG };

    // The whole installation; 0 when the patch was installed, 1 when it stopped.
    int InstallPatch();
    // Unpacks the archive into the current folder, with the progress on the
    // window and a message for a failure of the archive's own.
    InstallResult ExtractPayload(Installation& installation, ExtractionProgress& progress);
    void OpenMakerWebPage();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedOk();
    void OnBnClickedExit();
    void OnBnClickedInstall();

    HICON m_hIcon;
    CProgressCtrl m_progress;

private:
    InstallResult RunInstallation(Installation& installation);
    void ReportNotPutBack(const Installation& installation, const std::vector<CStringW>& notBack);
    void ReportFolderNotPutBack(const Installation& installation);

    // The last installation's failure message ("汉化安装失败" with why and
    // what to do; empty when its box was shown already), and whether another
    // try in the same window can succeed.
    CStringW m_failureText;
    bool m_canRetry = false;
    // Whether a box of the failed step gave why and what to do already: the
    // failure message then stands alone.
    bool m_causeShown = false;

    // True while the repacker runs: the window answers its messages, but
    // every command (the buttons, Enter, Esc, closing) is refused.
    bool m_busy = false;

    DECLARE_MESSAGE_MAP()
};
