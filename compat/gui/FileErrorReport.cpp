/*
 * Maps a file exception's cause code to a fixed Chinese sentence and shows it in a modal message
 * box owned by the given window.
 */
#include "FileErrorReport.h"

#include "CFile.h"
#include "WinApp.h"

const wchar_t* FileErrorText(int cause) {
    switch (cause) {
    case CFileException::fileNotFound: return L"找不到文件。";
    case CFileException::badPath: return L"文件路径无效。";
    case CFileException::tooManyOpenFiles: return L"打开的文件过多。";
    case CFileException::accessDenied: return L"拒绝访问文件。";
    case CFileException::sharingViolation: return L"文件正被其他程序使用。";
    case CFileException::lockViolation: return L"文件的一部分已被锁定。";
    case CFileException::diskFull: return L"磁盘已满。";
    case CFileException::endOfFile: return L"读取时超出了文件末尾。";
    case CFileException::hardIO: return L"读写文件时发生硬件错误。";
    default: return L"访问文件时发生意外错误。";
    }
}

void ReportFileError(HWND owner, const CFileException& error) {
    // The application, or its name before AttachToProcess, can be null. The empty caption matters:
    // MessageBoxW shows its own error title for a null one.
    CWinApp* app = AfxGetApp();
    ::MessageBoxW(owner, FileErrorText(error.m_cause), app && app->m_pszAppName ? app->m_pszAppName : L"",
                  MB_OK | MB_ICONEXCLAMATION);
}
