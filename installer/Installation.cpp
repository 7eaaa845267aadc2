#include "Installation.h"

#include "CFile.h"
#include "DeleteFileRetried.h"
#include "FailureProbe.h"
#include "PayloadExtraction.h"
#include "RemoveFolder.h"

#include <algorithm>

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

CStringW BackupOf(const CStringW& assetFile) { return assetFile + L"_bak"; }

// The name the repacker prints in its result line: the path's last component.
std::string FileNameOf(const CStringW& path) {
    std::string name;
    for (int i = path.ReverseFind(L'\\') + 1; i < path.GetLength(); ++i)
        name += static_cast<char>(path[i] < 0x80 ? path[i] : '?');  // the description's paths are ASCII
    return name;
}

bool IsHeldError(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }
bool IsNoRoomError(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }
}  // namespace

Installation::Installation() : Installation(BuiltInPatchPlan()) {}

Installation::Installation(const PatchPlan& plan)
    : m_plan(plan), m_payload(nullptr), m_payloadSize(0), m_freeWhenRepacked(0), m_repacker(plan.repacker) {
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
    for (auto& folder : m_earlierFolders) {
        if (folder->MoveAside()) continue;
        m_detail.file = folder->Path();
        return InstallResult::ReplacementFolderInTheWay;
    }
    return InstallResult::Succeeded;
}

InstallResult Installation::Extract(ExtractionProgress& progress) {
    m_stoppedAt = StoppedAt();
    std::vector<std::string> assetFiles;
    for (const CStringW& file : m_plan.assetFiles) assetFiles.push_back(EntryNameOf(file));
    InstallResult extracted = ExtractArchive(m_payload, m_payloadSize, assetFiles,
                                             ExtractionTargets{m_originals, m_written, m_repacker, m_stoppedAt}, progress);
    return ExplainStop(extracted);
}

// An entry that could not be written because the game (or another program)
// holds its file, or because the disk is full, is no damaged patch.
InstallResult Installation::ExplainStop(InstallResult extracted) {
    if (extracted != InstallResult::EntryNotExtracted) {
        m_detail = FailureDetail();
        m_detail.file = m_stoppedAt.path;
        return extracted;
    }
    DWORD error = m_stoppedAt.error;
    return Explained(m_stoppedAt.error, IsHeldError(error), IsNoRoomError(error));
}

InstallResult Installation::ExplainFileError(const CFileException& error) {
    return Explained(DWORD(error.m_lOsError),
                     error.m_cause == CFileException::sharingViolation || error.m_cause == CFileException::lockViolation,
                     error.m_cause == CFileException::diskFull);
}

// For a full disk, the room the whole installation takes: every entry
// unpacked, and the rebuild beside its asset file.
InstallResult Installation::Explained(DWORD error, bool held, bool noRoom) {
    m_detail = FailureDetail();
    m_detail.file = m_stoppedAt.path;
    m_detail.error = error;
    if (held) return InstallResult::FileInUse;
    if (!noRoom) return InstallResult::EntryNotExtracted;
    m_detail.roomNeeded = UnpackedSize(m_payload, m_payloadSize) + RoomForTheRebuild();
    m_detail.roomAvailable = FreeBytesAt(L".");
    return InstallResult::NoRoom;
}

// Each rebuild is written beside its asset file before it takes its place, as
// large as what it is built from: the backup or (on a first pack) the asset
// file. The files are rebuilt one after the other, so the largest one counts.
ULONGLONG Installation::RoomForTheRebuild() const {
    ULONGLONG largest = 0;
    for (const CStringW& file : m_plan.assetFiles) {
        ULONGLONG backup = SizeOfFile(BackupOf(file));
        largest = std::max(largest, backup > 0 ? backup : SizeOfFile(file));
    }
    return largest;
}

// A failed run leaves nothing to undo in the asset files: the repacker has
// restored the one that failed, and RunRepacker the others.
InstallResult Installation::Complete(RepackerWatcher& watcher) {
    m_detail = FailureDetail();
    InstallResult repacked = RunRepacker(watcher);
    if (repacked == InstallResult::RepackFailed) return ExplainFailedPack();
    if (repacked != InstallResult::Succeeded) return repacked;
    m_originals.Commit();
    m_assetFiles.Commit();
    PutFoldersBack();
    return InstallResult::Succeeded;
}

// The repacker has restored what it changed; the game still holding a file
// it needed, or a disk still short of the room a rebuild takes, is why.
InstallResult Installation::ExplainFailedPack() {
    for (const CStringW& asset : m_plan.assetFiles) {
        for (const CStringW& file : {asset, BackupOf(asset)}) {
            if (!IsHeldByAnotherProgram(file)) continue;
            m_detail.file = file;
            return InstallResult::FileInUse;
        }
    }
    ULONGLONG needed = RoomForTheRebuild(), available = m_freeWhenRepacked;
    if (needed > 0 && available < needed) {
        m_detail.file = m_plan.assetFiles.front();
        m_detail.roomNeeded = needed;
        m_detail.roomAvailable = available;
        return InstallResult::NoRoom;
    }
    return InstallResult::RepackFailed;
}

FailureDetail Installation::Detail() const {
    FailureDetail detail = m_detail;
    if (!m_plan.described) return detail;
    detail.marker = m_plan.marker;
    detail.repacker = m_plan.repacker;
    // Those the repacker did not finish, where it said so; else every one.
    detail.assetFiles = m_filesNotDone.empty() ? m_plan.assetFiles : m_filesNotDone;
    return detail;
}

std::vector<CStringW> Installation::RollBack() {
    m_repacker.Release();
    std::vector<CStringW> notBack = m_originals.RollBack();
    notBack.insert(notBack.end(), m_assetFilesNotBack.begin(), m_assetFilesNotBack.end());
    m_assetFilesNotBack.clear();
    PutFoldersBack();
    return notBack;
}

void Installation::PutFoldersBack() {
    for (auto& folder : m_earlierFolders) {
        CStringW aside = folder->AsidePath();
        if (!folder->PutBack()) m_foldersNotBack.push_back(FolderNotBack{folder->Path(), aside});
    }
}

// The asset files whose result line does not say that it is done, or that
// have none (the run ended before them, or said something else).
std::vector<CStringW> Installation::FilesNotDone(const RepackerProcess& repacker) const {
    const std::vector<RepackResult>& results = repacker.Results();
    std::vector<CStringW> notDone;
    for (size_t i = 0; i < m_plan.assetFiles.size(); ++i) {
        bool done = i < results.size() && results[i].done && results[i].fileName == FileNameOf(m_plan.assetFiles[i]);
        if (!done) notDone.push_back(m_plan.assetFiles[i]);
    }
    return notDone;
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
    // The repacker holds the game folder's lock with the installer, and on its
    // own should the installer be ended: no other installation starts in the
    // folder while it rebuilds the asset files.
    bool started = repacker.Start(m_repacker, arguments, m_lock.Handle());
    repacker.WaitUntilEnded(watcher);
    m_detail.repackerLines = repacker.Report().Lines();
    // The room the repacker had: its unfinished rebuild is gone, the clean-up has not run yet.
    m_freeWhenRepacked = FreeBytesAt(m_plan.assetFiles.front());
    m_repacker.Release();
    // A program of the player's under the repacker's name comes back once the repacker has gone.
    if (DeleteFileRetried(m_plan.repacker)) m_originals.RestoreOriginal(m_plan.repacker);
    for (const CStringW& file : m_plan.assetFiles) RemoveFolder(ReplacementFolder(file), m_written, m_left);
    if (!started) return InstallResult::RepackerNotStarted;
    m_filesNotDone = FilesNotDone(repacker);
    if (repacker.Succeeded() && m_filesNotDone.empty() && repacker.Results().size() == m_plan.assetFiles.size())
        return InstallResult::Succeeded;
    m_assetFilesNotBack = m_assetFiles.PutOriginalsBack();
    return InstallResult::RepackFailed;
}
