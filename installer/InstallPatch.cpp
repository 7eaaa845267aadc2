// The install commands and the installation: folder check, payload to disk,
// extraction, the repacker's run, clean-up and the report.
#include "QimbalDlg.h"

#include "DeleteFileRetried.h"
#include "FolderSetAside.h"
#include "KeptOriginals.h"
#include "QimbalConfig.h"
#include "RemoveFolder.h"
#include "RepackerProcess.h"
#include "WindowTitle.h"

namespace {
const wchar_t kMarkerPath[] = L".\\External\\Langs.enc";
const wchar_t kArchivePath[] = L".\\_cn_dat.bin";
const wchar_t kAssetPath[] = L".\\Brinefall_Data\\resources.assets";
const wchar_t kRepackerPath[] = L".\\Brinefall_Data\\Ostrak.exe";
const wchar_t kPayloadType[] = L"dat";

const wchar_t kMakerCaption[] = L"Qimbal组出品";
const wchar_t kErrorCaption[] = L"错误";
const wchar_t kNotGameFolder[] = L"请将本程序放到游戏主目录下运行!";
const wchar_t kInstallFailed[] = L"汉化安装失败\r\n";
const wchar_t kInstallDone[] = L"汉化完成!";

// The marker can be opened only in the game's main folder.
bool IsGameFolder() {
    CFile marker;
    if (!marker.Open(kMarkerPath, CFile::modeRead)) return false;
    marker.Close();
    return true;
}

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

CStringW ReplacementFolder() {
    CStringW folder;
    folder.Format(L"%s_unpak", kAssetPath);
    return folder;
}

// The repacker rebuilds the asset file from its backup with the files of the
// replacement folder. Its process says when the run is over; then neither the
// program nor that folder stays. A program that cannot be deleted even after
// some attempts (a scanner holding it) is left where it is: the run is over
// all the same, and the installation goes on.
bool RunRepacker() {
    CStringW parameters;
    parameters.Format(L"-in %s", kAssetPath);
    RepackerProcess repacker;
    repacker.Start(kRepackerPath, parameters);
    repacker.WaitUntilEnded();
    DeleteFileRetried(kRepackerPath);
    RemoveFolder(ReplacementFolder());
    return repacker.Succeeded();
}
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

// Every failure after the payload is written leaves the game files as they
// were: what the extraction replaced goes back and what it created goes. The
// two keepers are declared in this order so that, on every way out (a file
// error included), the extraction's own files are undone before the folder
// that stood in their way comes back.
int CQimbalDlg::InstallPatch() {
    if (!IsGameFolder()) {
        MessageBox(kNotGameFolder, kMakerCaption, MB_OK);
        return 1;
    }
    WritePayloadFile();
    FolderSetAside earlierFolder(ReplacementFolder());  // never packed, never removed
    if (!earlierFolder.MoveAside()) return 1;
    KeptOriginals originals;
    if (ExtractPayload(originals) != 0) return 1;  // the archive file stays for inspection
    ::DeleteFileW(kArchivePath);
    if (!RunRepacker()) return 1;  // the repacker has restored the asset file, or never touched it

    originals.Commit();
    earlierFolder.PutBack();
    SetDlgItemText(IDC_STATUS, kInstallDone);
    MessageBox(CompletionText(), kMakerCaption, MB_OK);
    return 0;
}

// Writes the embedded archive to a hidden file. A file error here is left to
// the window's standard error report; a missing resource gives an empty
// archive, which the extraction reports as unreadable.
void CQimbalDlg::WritePayloadFile() {
    HINSTANCE module = AfxGetInstanceHandle();
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_PAYLOAD), kPayloadType);
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    DWORD size = bytes ? ::SizeofResource(module, resource) : 0;

    ::DeleteFileW(kArchivePath);
    CFile archive;
    CFileException error;
    if (!archive.Open(kArchivePath, CFile::modeCreate | CFile::modeReadWrite, &error))
        throw new CFileException(error);
    archive.Write(bytes, size);
    archive.Close();
    ::SetFileAttributesW(kArchivePath, FILE_ATTRIBUTE_HIDDEN);
}
