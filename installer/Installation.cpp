#include "Installation.h"

#include "CFile.h"
#include "DeleteFileRetried.h"
#include "PayloadExtraction.h"
#include "RemoveFolder.h"

namespace {
// The marker can be opened only in the game's main folder.
bool IsGameFolder(const CStringW& marker) {
    CFile file;
    if (!file.Open(marker, CFile::modeRead)) return false;
    file.Close();
    return true;
}

CStringW ReplacementFolder(const CStringW& assetFile) {
    CStringW folder;
    folder.Format(L"%s_unpak", assetFile.GetString());
    return folder;
}

// The name the repacker prints in its result line: the path's last component.
std::string FileNameOf(const CStringW& path) {
    std::string name;
    for (int i = path.ReverseFind(L'\\') + 1; i < path.GetLength(); ++i)
        name += static_cast<char>(path[i] < 0x80 ? path[i] : '?');  // the description's paths are ASCII
    return name;
}
}  // namespace

Installation::Installation() : Installation(BuiltInPatchPlan()) {}

Installation::Installation(const PatchPlan& plan)
    : m_plan(plan), m_payload(nullptr), m_payloadSize(0), m_repacker(plan.repacker) {
    for (const CStringW& file : m_plan.assetFiles)
        m_earlierFolders.emplace_back(new FolderSetAside(ReplacementFolder(file)));
}

// An empty payload gives an empty archive, which the extraction reports as unreadable.
InstallResult Installation::Prepare(const void* payload, DWORD size) {
    if (m_plan.damaged) return InstallResult::DescriptionDamaged;
    if (!IsGameFolder(m_plan.marker)) return InstallResult::NotGameFolder;
    if (!m_lock.Take()) return InstallResult::AnotherInstallationRuns;
    m_payload = static_cast<const uint8_t*>(payload);
    m_payloadSize = payload ? size : 0;
    for (auto& folder : m_earlierFolders)
        if (!folder->MoveAside()) return InstallResult::ReplacementFolderInTheWay;
    return InstallResult::Succeeded;
}

InstallResult Installation::Extract(ExtractionProgress& progress) {
    return ExtractArchive(m_payload, m_payloadSize, ExtractionTargets{m_originals, m_written, m_repacker}, progress);
}

// A failed run leaves nothing to undo in the asset files: the repacker has
// restored the one that failed, and RunRepacker the others.
InstallResult Installation::Complete(RepackerWatcher& watcher) {
    InstallResult repacked = RunRepacker(watcher);
    if (repacked != InstallResult::Succeeded) return repacked;
    m_originals.Commit();
    m_assetFiles.Commit();
    for (auto& folder : m_earlierFolders) folder->PutBack();
    return InstallResult::Succeeded;
}

std::vector<CStringW> Installation::RollBack() {
    m_repacker.Release();
    std::vector<CStringW> notBack = m_originals.RollBack();
    notBack.insert(notBack.end(), m_assetFilesNotBack.begin(), m_assetFilesNotBack.end());
    m_assetFilesNotBack.clear();
    return notBack;
}

bool Installation::EveryFileDone(const RepackerProcess& repacker) const {
    const std::vector<RepackResult>& results = repacker.Results();
    if (results.size() != m_plan.assetFiles.size()) return false;
    for (size_t i = 0; i < results.size(); ++i)
        if (!results[i].done || results[i].fileName != FileNameOf(m_plan.assetFiles[i])) return false;
    return true;
}

// The repacker rebuilds each asset file from its backup with the files of its
// replacement folder. Its process says when the run is over; then neither the
// program nor what the extraction put into those folders stays. A program that
// cannot be deleted even after some attempts (a scanner holding it) is left
// where it is: the run is over all the same, and the installation goes on.
InstallResult Installation::RunRepacker(RepackerWatcher& watcher) {
    if (!m_repacker.IsHeld()) return InstallResult::RepackerNotStarted;
    if (!m_repacker.IsUnchanged()) return InstallResult::RepackerChanged;
    CStringW arguments = L"-in";
    for (const CStringW& file : m_plan.assetFiles) arguments += L" \"" + file + L"\"";
    RepackerProcess repacker;
    repacker.ExpectFiles(static_cast<int>(m_plan.assetFiles.size()));
    m_assetFiles.NoteBeforeRun(m_plan.assetFiles);
    bool started = repacker.Start(m_repacker, arguments);
    repacker.WaitUntilEnded(watcher);
    m_repacker.Release();
    DeleteFileRetried(m_plan.repacker);
    for (const CStringW& file : m_plan.assetFiles) RemoveFolder(ReplacementFolder(file), m_written, m_left);
    if (!started) return InstallResult::RepackerNotStarted;
    if (repacker.Succeeded() && EveryFileDone(repacker)) return InstallResult::Succeeded;
    m_assetFilesNotBack = m_assetFiles.PutOriginalsBack();
    return InstallResult::RepackFailed;
}
