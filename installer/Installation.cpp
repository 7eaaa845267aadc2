#include "Installation.h"

#include "CFile.h"
#include "DeleteFileRetried.h"
#include "PayloadExtraction.h"
#include "RemoveFolder.h"
#include "RepackerProcess.h"

namespace {
const wchar_t kMarkerPath[] = L".\\External\\Langs.enc";
// The archive file; minizip opens it by its narrow name.
const wchar_t kArchivePath[] = L".\\_cn_dat.bin";
const char kArchiveName[] = "_cn_dat.bin";
const wchar_t kAssetPath[] = L".\\Brinefall_Data\\resources.assets";
const wchar_t kRepackerPath[] = L".\\Brinefall_Data\\Ostrak.exe";

// The marker can be opened only in the game's main folder.
bool IsGameFolder() {
    CFile marker;
    if (!marker.Open(kMarkerPath, CFile::modeRead)) return false;
    marker.Close();
    return true;
}

// A file error here is left to the caller; an empty payload gives an empty
// archive file, which the extraction reports as unreadable.
void WriteArchiveFile(const void* payload, DWORD size) {
    ::DeleteFileW(kArchivePath);
    CFile archive;
    CFileException error;
    if (!archive.Open(kArchivePath, CFile::modeCreate | CFile::modeReadWrite, &error))
        throw new CFileException(error);
    archive.Write(payload, size);
    archive.Close();
    ::SetFileAttributesW(kArchivePath, FILE_ATTRIBUTE_HIDDEN);
}

CStringW ReplacementFolder() {
    CStringW folder;
    folder.Format(L"%s_unpak", kAssetPath);
    return folder;
}
}  // namespace

Installation::Installation() : m_earlierFolder(ReplacementFolder()) {}

InstallResult Installation::Prepare(const void* payload, DWORD size) {
    if (!IsGameFolder()) return InstallResult::NotGameFolder;
    if (!m_lock.Take()) return InstallResult::AnotherInstallationRuns;
    WriteArchiveFile(payload, size);
    if (!m_earlierFolder.MoveAside()) return InstallResult::ReplacementFolderInTheWay;
    return InstallResult::Succeeded;
}

InstallResult Installation::Extract(ExtractionProgress& progress) {
    return ExtractArchive(kArchiveName, m_originals, progress);
}

// A failed run leaves nothing to undo in the asset file: the repacker has
// restored it, or never touched it.
InstallResult Installation::Complete() {
    ::DeleteFileW(kArchivePath);
    InstallResult repacked = RunRepacker();
    if (repacked != InstallResult::Succeeded) return repacked;
    m_originals.Commit();
    m_earlierFolder.PutBack();
    return InstallResult::Succeeded;
}

// The repacker rebuilds the asset file from its backup with the files of the
// replacement folder. Its process says when the run is over; then neither the
// program nor that folder stays. A program that cannot be deleted even after
// some attempts (a scanner holding it) is left where it is: the run is over
// all the same, and the installation goes on.
InstallResult Installation::RunRepacker() {
    CStringW parameters;
    parameters.Format(L"-in %s", kAssetPath);
    RepackerProcess repacker;
    bool started = repacker.Start(kRepackerPath, parameters);
    repacker.WaitUntilEnded();
    DeleteFileRetried(kRepackerPath);
    RemoveFolder(ReplacementFolder());
    if (!started) return InstallResult::RepackerNotStarted;
    return repacker.Succeeded() ? InstallResult::Succeeded : InstallResult::RepackFailed;
}
