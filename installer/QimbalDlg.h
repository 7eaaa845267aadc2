#pragma once
// The installer's main window: the game's picture with the install and exit
// buttons, the progress bar of the extraction, and the installation itself.
#include "Gui.h"
#include "resource.h"

#include <unzip.h>

class KeptOriginals;

class CQimbalDlg : public CDialogEx {
public:
    explicit CQimbalDlg(CWnd* parent = nullptr);
    ~CQimbalDlg() override;

    enum { IDD = IDD_MAIN_DIALOG };

    // The whole installation; 0 when the patch was installed, 1 when it stopped.
    int InstallPatch();
    // Unpacks the archive file into the current folder; 0 on success, 1 on
    // failure. Every file it replaces or creates is noted in originals.
    int ExtractPayload(KeptOriginals& originals);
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
    void WritePayloadFile();
    int ExtractCurrentEntry(unzFile archive, int position, KeptOriginals& originals);
    int ReportEntryFailure();

    DECLARE_MESSAGE_MAP()
};
