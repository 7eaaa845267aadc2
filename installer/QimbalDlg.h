#pragma once
// The installer's main window: the game's picture with the install and exit
// buttons, the progress bar of the extraction, and the installation itself.
#include "Gui.h"
#include "resource.h"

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
    // window and a message for a failure; 0 on success, 1 on failure.
    int ExtractPayload(Installation& installation, ExtractionProgress& progress);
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
    int RunInstallation(Installation& installation);

    // True while the repacker runs: the window answers its messages, but
    // every command (the buttons, Enter, Esc, closing) is refused.
    bool m_busy = false;

    DECLARE_MESSAGE_MAP()
};
