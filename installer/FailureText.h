#pragma once
// The words below the first line of every failure box: why the installation
// stopped, in plain words, and what the player can do about it. The first
// line of each box stays the one the window always shows for that result.
#include "FailureDetail.h"
#include "InstallResult.h"

#include "CString.h"

#include <vector>

// Why and what to do, for a box about result; several lines, no line end
// before the first. allPutBack: false once the undoing has left files that
// a box named, which then are the exception to "the game files as they were".
CStringW WhyAndWhatToDo(InstallResult result, const FailureDetail& detail, bool allPutBack = true);
// Whether pressing "安装汉化" again can succeed once the player has seen to
// the cause (closed the game, made room): then the window stays open.
bool CanBeRetried(InstallResult result);

// A file that could not be put back, and where its original is kept.
struct FileNotPutBack {
    CStringW file;
    CStringW original;  // empty when the file had none (a new file that could not be deleted)
};
// The files a failed installation could not put back: each one, where its
// original is, and what to do.
CStringW NotPutBackText(const std::vector<FileNotPutBack>& files);
// The folder that stood under the replacement folder's name and could not
// go back there: where it is now, and what to do.
CStringW FolderNotPutBackText(const CStringW& folder, const CStringW& aside);
// The box of another installer found at work in the game folder.
CStringW AnotherInstallationText();
