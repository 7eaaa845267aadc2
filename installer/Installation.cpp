#include "Installation.h"

#include "CFile.h"
#include "DeleteFileRetried.h"
#include "FailureProbe.h"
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

const wchar_t kBackupPath[] = L".\\Brinefall_Data\\resources.assets_bak";

bool IsHeldError(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }
bool IsNoRoomError(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }
}  // namespace

CStringW Installation::ReplacementFolder() {
    CStringW folder;
    folder.Format(L"%s_unpak", kAssetPath);
    return folder;
}

Installation::Installation()
    : m_payload(nullptr),
      m_payloadSize(0),
      m_freeWhenRepacked(0),
      m_earlierFolder(ReplacementFolder()),
      m_repacker(kRepackerPath) {}

// An empty payload gives an empty archive, which the extraction reports as unreadable.
InstallResult Installation::Prepare(const void* payload, DWORD size) {
    if (!IsGameFolder()) return InstallResult::NotGameFolder;
    if (!m_lock.Take()) return InstallResult::AnotherInstallationRuns;
    m_payload = static_cast<const uint8_t*>(payload);
    m_payloadSize = payload ? size : 0;
    if (!m_earlierFolder.MoveAside()) {
        m_detail.file = ReplacementFolder();
        return InstallResult::ReplacementFolderInTheWay;
    }
    return InstallResult::Succeeded;
}

InstallResult Installation::Extract(ExtractionProgress& progress) {
    m_stoppedAt = StoppedAt();
    InstallResult extracted =
        ExtractArchive(m_payload, m_payloadSize, ExtractionTargets{m_originals, m_written, m_repacker, m_stoppedAt}, progress);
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
// unpacked, and the rebuild beside the asset file.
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

// The rebuild is written beside the asset file before it takes its place: as
// large as what it is built from, the backup or (on a first pack) the asset file.
ULONGLONG Installation::RoomForTheRebuild() const {
    ULONGLONG backup = SizeOfFile(kBackupPath);
    return backup > 0 ? backup : SizeOfFile(kAssetPath);
}

// A failed run leaves nothing to undo in the asset file: the repacker has
// restored it, or never touched it.
InstallResult Installation::Complete(RepackerWatcher& watcher) {
    m_detail = FailureDetail();
    InstallResult repacked = RunRepacker(watcher);
    if (repacked == InstallResult::RepackFailed) return ExplainFailedPack();
    if (repacked != InstallResult::Succeeded) return repacked;
    m_originals.Commit();
    PutFolderBack();
    return InstallResult::Succeeded;
}

// The repacker has restored what it changed; the game still holding a file
// it needed, or a disk still short of the room a rebuild takes, is why.
InstallResult Installation::ExplainFailedPack() {
    for (const wchar_t* file : {kAssetPath, kBackupPath}) {
        if (!IsHeldByAnotherProgram(file)) continue;
        m_detail.file = file;
        return InstallResult::FileInUse;
    }
    ULONGLONG needed = RoomForTheRebuild(), available = m_freeWhenRepacked;
    if (needed > 0 && available < needed) {
        m_detail.file = kAssetPath;
        m_detail.roomNeeded = needed;
        m_detail.roomAvailable = available;
        return InstallResult::NoRoom;
    }
    return InstallResult::RepackFailed;
}

std::vector<CStringW> Installation::RollBack() {
    m_repacker.Release();
    std::vector<CStringW> notBack = m_originals.RollBack();
    PutFolderBack();
    return notBack;
}

void Installation::PutFolderBack() {
    CStringW aside = m_earlierFolder.AsidePath();
    if (!m_earlierFolder.PutBack()) m_folderNotBack = aside;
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
    // The repacker holds the game folder's lock with the installer, and on its
    // own should the installer be ended: no other installation starts in the
    // folder while it rebuilds the asset file.
    bool started = repacker.Start(m_repacker, arguments, m_lock.Handle());
    repacker.WaitUntilEnded(watcher);
    m_detail.repackerLines = repacker.Report().Lines();
    // The room the repacker had: its unfinished rebuild is gone, the clean-up has not run yet.
    m_freeWhenRepacked = FreeBytesAt(kAssetPath);
    m_repacker.Release();
    DeleteFileRetried(kRepackerPath);
    RemoveFolder(ReplacementFolder(), m_written, m_left);
    if (!started) return InstallResult::RepackerNotStarted;
    return repacker.Succeeded() ? InstallResult::Succeeded : InstallResult::RepackFailed;
}
