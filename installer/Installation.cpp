#include "Installation.h"

#include "CFile.h"
#include "DeleteFileRetried.h"
#include "PayloadExtraction.h"
#include "RemoveFolder.h"

namespace {
const wchar_t kMarkerPath[] = L".\\External\\Langs.enc";
const wchar_t kAssetPath[] = L".\\Brinefall_Data\\resources.assets";
const wchar_t kRepackerPath[] = L".\\Brinefall_Data\\Ostrak.exe";

// The marker can be opened only in the game's main folder.
bool IsGameFolder() {
    CFile marker;
    if (!marker.Open(kMarkerPath, CFile::modeRead)) return false;
    marker.Close();
    return true;
}

CStringW ReplacementFolder() {
    CStringW folder;
    folder.Format(L"%s_unpak", kAssetPath);
    return folder;
}
}  // namespace

Installation::Installation()
    : m_payload(nullptr), m_payloadSize(0), m_earlierFolder(ReplacementFolder()), m_repacker(kRepackerPath) {}

// An empty payload gives an empty archive, which the extraction reports as unreadable.
InstallResult Installation::Prepare(const void* payload, DWORD size) {
    if (!IsGameFolder()) return InstallResult::NotGameFolder;
    if (!m_lock.Take()) return InstallResult::AnotherInstallationRuns;
    m_payload = static_cast<const uint8_t*>(payload);
    m_payloadSize = payload ? size : 0;
    if (!m_earlierFolder.MoveAside()) return InstallResult::ReplacementFolderInTheWay;
    return InstallResult::Succeeded;
}

InstallResult Installation::Extract(ExtractionProgress& progress) {
    return ExtractArchive(m_payload, m_payloadSize, ExtractionTargets{m_originals, m_written, m_repacker}, progress);
}

// A failed run leaves nothing to undo in the asset file: the repacker has
// restored it, or never touched it.
InstallResult Installation::Complete(RepackerWatcher& watcher) {
    InstallResult repacked = RunRepacker(watcher);
    if (repacked != InstallResult::Succeeded) return repacked;
    m_originals.Commit();
    m_earlierFolder.PutBack();
    return InstallResult::Succeeded;
}

std::vector<CStringW> Installation::RollBack() {
    m_repacker.Release();
    return m_originals.RollBack();
}

// The repacker rebuilds the asset file from its backup with the files of the
// replacement folder. Its process says when the run is over; then neither the
// program nor what the extraction put into that folder stays. A program that
// cannot be deleted even after some attempts (a scanner holding it) is left
// where it is: the run is over all the same, and the installation goes on.
InstallResult Installation::RunRepacker(RepackerWatcher& watcher) {
    if (!m_repacker.IsHeld()) return InstallResult::RepackerNotStarted;
    if (!m_repacker.IsUnchanged()) return InstallResult::RepackerChanged;
    CStringW arguments;
    arguments.Format(L"-in \"%s\"", kAssetPath);
    RepackerProcess repacker;
    bool started = repacker.Start(m_repacker, arguments);
    repacker.WaitUntilEnded(watcher);
    m_repacker.Release();
    DeleteFileRetried(kRepackerPath);
    RemoveFolder(ReplacementFolder(), m_written, m_left);
    if (!started) return InstallResult::RepackerNotStarted;
    return repacker.Succeeded() ? InstallResult::Succeeded : InstallResult::RepackFailed;
}
