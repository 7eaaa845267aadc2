#include "Installation.h"

#include "CFile.h"
#include "DeleteFileRetried.h"
#include "FailureProbe.h"
#include "KeptName.h"
#include "KeptNames.h"
#include "LeftoverFolders.h"
#include "PayloadExtraction.h"
#include "RemoveFolder.h"

#include <algorithm>
#include <vector>

namespace {
enum class Marker { Found, Missing, Held };

// The marker is there only in the game's main folder. The running game may
// hold it open, sharing reading or not at all: it is opened sharing all, so
// that only a hold without any sharing refuses it, and that is a file in use.
Marker FindMarker(const CStringW& marker) {
    HANDLE file = ::CreateFileW(marker, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return Marker::Found;
    }
    DWORD error = ::GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Marker::Held : Marker::Missing;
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

// Whether the system resolves path to a name at all, asked as the repacker
// asks it (its calls take the ANSI form, which Windows turns into the other):
// a path it takes is found, or missing in a folder that is there; one too
// long for it is refused before any folder is looked at.
bool SystemTakesPath(const CStringW& path) {
    int size = ::WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr);
    if (size == 0) return false;
    std::vector<char> narrow(size);
    ::WideCharToMultiByte(CP_ACP, 0, path, -1, narrow.data(), size, nullptr, nullptr);
    if (::GetFileAttributesA(narrow.data()) != INVALID_FILE_ATTRIBUTES) return true;
    return ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

CStringW FullPath(const CStringW& path) {
    DWORD length = ::GetFullPathNameW(path, 0, nullptr, nullptr);
    if (length == 0) return path;
    std::vector<wchar_t> full(length);
    return ::GetFullPathNameW(path, length, full.data(), nullptr) ? CStringW(full.data()) : path;
}
}  // namespace

Installation::Installation() : Installation(BuiltInPatchPlan()) {}

Installation::Installation(const PatchPlan& plan)
    : m_plan(plan), m_payload(nullptr), m_payloadSize(0), m_freeBefore(0), m_freeWhenRepacked(0),
      m_repacker(plan.repacker) {
    for (const CStringW& file : m_plan.assetFiles)
        m_earlierFolders.emplace_back(new FolderSetAside(ReplacementFolder(file)));
}

// An empty payload gives an empty archive, which the extraction reports as unreadable.
InstallResult Installation::Prepare(const void* payload, DWORD size) {
    m_detail = FailureDetail();
    if (m_plan.damaged) return InstallResult::DescriptionDamaged;
    if (TooLongAPath() || !PlaceRepackerWhereItStarts()) return InstallResult::PathTooLong;
    Marker marker = FindMarker(m_plan.marker);
    if (marker == Marker::Missing) return InstallResult::NotGameFolder;
    if (marker == Marker::Held) {
        m_detail.file = m_plan.marker;
        m_detail.error = ERROR_SHARING_VIOLATION;
        return InstallResult::FileInUse;
    }
    // Before anything of the installation's own takes room.
    m_freeBefore = FreeBytesAt(L".");
    if (!m_lock.Take()) {
        // A lock held by another installer refuses sharing; any other refusal
        // means that no file can be made in the game folder at all.
        if (IsHeldError(m_lock.LastError())) return InstallResult::AnotherInstallationRuns;
        m_detail.file = InstallationLock::Path();
        m_detail.error = m_lock.LastError();
        return InstallResult::FolderNotWritable;
    }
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
    m_detail.roomNeeded = RoomForTheInstallation();
    m_detail.roomAvailable = m_freeBefore;
    return InstallResult::NoRoom;
}

// Against the room there was before the installation began: what its own
// files took since is no room the player has to make.
ULONGLONG Installation::RoomForTheInstallation() const {
    return UnpackedSize(m_payload, m_payloadSize) + RoomForTheRebuild();
}

// Without its long paths enabled, Windows opens no file by a path of
// MAX_PATH characters or more, relative or not (Wine opens them): each such
// path of the repacker's files and the marker is tried as the repacker will
// open it, before anything is written. The longest one refused, in full, is
// for the box.
bool Installation::TooLongAPath() {
    std::vector<CStringW> paths = {m_plan.marker};
    for (const CStringW& file : m_plan.assetFiles) {
        CStringW rebuild = file;
        for (const char* c = kLongestRepackerSuffix; *c; ++c) rebuild += static_cast<wchar_t>(*c);
        paths.push_back(rebuild);
    }
    CStringW longest;
    for (const CStringW& path : paths) {
        CStringW full = FullPath(path);
        if (full.GetLength() >= MAX_PATH && !SystemTakesPath(path) && full.GetLength() > longest.GetLength())
            longest = full;
    }
    if (longest.IsEmpty()) return false;
    m_detail.file = longest;
    return true;
}

// No system starts a program by a path of MAX_PATH characters or more, in
// any form: a repacker whose place beside the asset files is that long is
// written to a folder of the installation's own where its path is shorter.
// It is started in the game folder all the same, with the same paths of the
// asset files. False, with the place's path for the box, when there is none.
bool Installation::PlaceRepackerWhereItStarts() {
    CStringW place = FullPath(m_plan.repacker);
    if (place.GetLength() < MAX_PATH) return true;
    CStringW elsewhere = m_programFolder.Make(place.Mid(place.ReverseFind(L'\\') + 1));
    if (elsewhere.IsEmpty()) {
        m_detail.file = place;
        return false;
    }
    m_repacker.PlaceAt(elsewhere);
    return true;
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
    RemoveLeftoverFolders();
    PutFoldersBack();
    return InstallResult::Succeeded;
}

// What runs of this patch ended before their clean-up left beside each asset
// file: the replacement folder this run set aside, and those set aside by
// the runs before it, where each is this patch's own (LeftoverFolders.h).
void Installation::RemoveLeftoverFolders() {
    const int kAsideNames = 100;
    for (size_t i = 0; i < m_plan.assetFiles.size(); ++i) {
        const CStringW folder = ReplacementFolder(m_plan.assetFiles[i]);
        ReplacementFiles files = FilesInFolderEntry(m_payload, m_payloadSize, EntryNameOf(folder) + "/");
        FolderSetAside& setAside = *m_earlierFolders[i];
        if (!setAside.AsidePath().IsEmpty() && IsLeftoverOfThisPatch(setAside.AsidePath(), files) &&
            RemoveLeftover(setAside.AsidePath()))
            setAside.Forget();
        for (int number = 1; number <= kAsideNames; ++number) {
            CStringW aside = KeptName(folder, kAsideSuffix, number);
            if (IsLeftoverOfThisPatch(aside, files)) RemoveLeftover(aside);
        }
    }
}

// The repacker has restored what it changed; the game still holding a file
// it needed, or a disk still short of the room a rebuild takes, is why; or
// the repacker said so itself (a bundle's rebuild takes more room than the
// estimate: its decoded body and scratch files besides). The room is told
// against what was free before the installation began; where the estimate
// does not exceed it, no figure is given for the room needed.
InstallResult Installation::ExplainFailedPack() {
    for (const CStringW& asset : m_plan.assetFiles) {
        for (const CStringW& file : {asset, BackupOf(asset)}) {
            if (!IsHeldByAnotherProgram(file)) continue;
            m_detail.file = file;
            return InstallResult::FileInUse;
        }
    }
    const CStringW& first = m_filesNotDone.empty() ? m_plan.assetFiles.front() : m_filesNotDone.front();
    const std::vector<CStringW>& said = m_detail.repackerLines;
    if (RepackerGaveCause(said, ERROR_SHARING_VIOLATION, CFileException::sharingViolation) ||
        RepackerGaveCause(said, ERROR_LOCK_VIOLATION, CFileException::lockViolation)) {
        m_detail.file = first;
        return InstallResult::FileInUse;
    }
    ULONGLONG rebuild = RoomForTheRebuild();
    bool tooLittle = rebuild > 0 && m_freeWhenRepacked < rebuild;
    bool saidFull = RepackerGaveCause(said, ERROR_DISK_FULL, CFileException::diskFull) ||
                    RepackerGaveCause(said, ERROR_HANDLE_DISK_FULL, CFileException::diskFull);
    if (!tooLittle && !saidFull) return InstallResult::RepackFailed;
    m_detail.file = first;
    m_detail.roomAvailable = m_freeBefore;
    ULONGLONG needed = RoomForTheInstallation();
    m_detail.roomNeeded = needed > m_freeBefore ? needed : 0;
    return InstallResult::NoRoom;
}

FailureDetail Installation::Detail() const {
    FailureDetail detail = m_detail;
    if (!m_plan.described) return detail;
    detail.marker = m_plan.marker;
    detail.repacker = m_repacker.Path();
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
    if (DeleteFileRetried(m_repacker.Path())) m_originals.RestoreVisibleOriginal(m_repacker.Path());
    for (const CStringW& file : m_plan.assetFiles) RemoveFolder(ReplacementFolder(file), m_written, m_left);
    if (!started) return InstallResult::RepackerNotStarted;
    m_filesNotDone = FilesNotDone(repacker);
    if (repacker.Succeeded() && m_filesNotDone.empty() && repacker.Results().size() == m_plan.assetFiles.size())
        return InstallResult::Succeeded;
    m_assetFilesNotBack = m_assetFiles.PutOriginalsBack();
    return InstallResult::RepackFailed;
}
