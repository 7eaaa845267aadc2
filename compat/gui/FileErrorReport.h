#pragma once
// The standard report of a file error that escaped a command handler: a
// message box owned by the window, with the application's name as caption.
#include <windows.h>

class CFileException;

void ReportFileError(HWND owner, const CFileException& error);
// The text shown for an error's cause.
const wchar_t* FileErrorText(int cause);
