#include "AssetFileUndo.h"

#include "DeleteFileRetried.h"
#include "KeptName.h"
#include "KeptNames.h"

AssetFileUndo::~AssetFileUndo() { Commit(); }

namespace {
// Both names share the file's attributes, which the deletion resets: the
// backup keeps its own.
void DeleteSecondName(const CStringW& name, const CStringW& backup) {
    DWORD attributes = ::GetFileAttributesW(backup);
    DeleteFileRetried(name);
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(backup, attributes);
}

// Enough names for the second names that ended runs could leave.
const int kSecondNames = 100;

bool IsTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }
}  // namespace

// A name that is there (a run ended before its clean-up left it, or the
// player put a file there) refuses the link and is passed over.
CStringW AssetFileUndo::MakeSecondName(const CStringW& path) {
    for (int number = 1; number <= kSecondNames; ++number) {
        CStringW name = KeptName(path, kSecondNameSuffix, number);
        if (::CreateHardLinkW(name, path, nullptr)) return name;
        if (!IsTaken(::GetLastError())) break;
    }
    return CStringW();
}

// Only a name that is the same file as path: one more name of a file that
// stays under its own.
void AssetFileUndo::RemoveLeftoverSecondNames(const CStringW& path) {
    FileId id = IdOf(path);
    if (!id.known) return;
    for (int number = 1; number <= kSecondNames; ++number) {
        CStringW name = KeptName(path, kSecondNameSuffix, number);
        if (IdOf(name) == id) DeleteSecondName(name, path);
    }
}

AssetFileUndo::FileId AssetFileUndo::IdOf(const CStringW& path) {
    FileId id;
    HANDLE file = ::CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return id;
    BY_HANDLE_FILE_INFORMATION information;
    if (::GetFileInformationByHandle(file, &information)) {
        id.volume = information.dwVolumeSerialNumber;
        id.high = information.nFileIndexHigh;
        id.low = information.nFileIndexLow;
        id.known = true;
    }
    ::CloseHandle(file);
    return id;
}

// A second name costs no room: it is the same file. Where the file system has
// none (FAT), the backup of before is unprotected, as before.
void AssetFileUndo::NoteBeforeRun(const std::vector<CStringW>& assetFiles) {
    Commit();
    for (const CStringW& path : assetFiles) {
        AssetFile file{path, IdOf(path), ::GetFileAttributesW(path), 0, CStringW(), false, 0, CStringW()};
        file.backupAttributes = ::GetFileAttributesW(BackupOf(file));
        if (file.backupAttributes != INVALID_FILE_ATTRIBUTES) file.keptBackup = MakeSecondName(BackupOf(file));
        file.recordAttributes = ::GetFileAttributesW(RecordOf(file));
        file.recordThere = file.recordAttributes != INVALID_FILE_ATTRIBUTES;
        if (file.recordThere) file.keptRecord = MakeSecondName(RecordOf(file));
        m_files.push_back(file);
    }
}

// When the backup's name no longer holds it (the repacker renamed a game
// update over it), the second name takes it back; otherwise it goes.
bool AssetFileUndo::SettleBackup(const AssetFile& file) {
    if (file.keptBackup.IsEmpty()) return false;
    if (IdOf(BackupOf(file)) == IdOf(file.keptBackup)) {
        DeleteSecondName(file.keptBackup, BackupOf(file));
        return false;
    }
    ::SetFileAttributesW(BackupOf(file), FILE_ATTRIBUTE_NORMAL);
    if (::MoveFileExW(file.keptBackup, BackupOf(file), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ::SetFileAttributesW(BackupOf(file), file.backupAttributes);
    return true;
}

void AssetFileUndo::PutRecordBack(const AssetFile& file) {
    if (!file.keptRecord.IsEmpty()) {
        if (IdOf(RecordOf(file)) == IdOf(file.keptRecord)) {
            DeleteSecondName(file.keptRecord, RecordOf(file));
            return;
        }
        ::SetFileAttributesW(RecordOf(file), FILE_ATTRIBUTE_NORMAL);
        if (::MoveFileExW(file.keptRecord, RecordOf(file), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            ::SetFileAttributesW(RecordOf(file), file.recordAttributes);
        return;
    }
    if (file.recordThere) return;  // one without a second name (FAT) stays as the run left it
    ::SetFileAttributesW(RecordOf(file), FILE_ATTRIBUTE_NORMAL);
    DeleteFileRetried(RecordOf(file));
}

void AssetFileUndo::LetGoOfSecondNames(const AssetFile& file) {
    if (!file.keptBackup.IsEmpty()) DeleteSecondName(file.keptBackup, BackupOf(file));
    if (!file.keptRecord.IsEmpty()) DeleteSecondName(file.keptRecord, RecordOf(file));
}

void AssetFileUndo::Commit() {
    for (const AssetFile& file : m_files) {
        LetGoOfSecondNames(file);
        RemoveLeftoverSecondNames(BackupOf(file));
        RemoveLeftoverSecondNames(RecordOf(file));
    }
    m_files.clear();
}

// A rename keeps a file's identity: the backup that is the asset file of
// before the run is its original, and goes back over the rebuild in one step.
std::vector<CStringW> AssetFileUndo::PutOriginalsBack() {
    std::vector<CStringW> notBack;
    for (const AssetFile& file : m_files) {
        bool originalIsBackup = IdOf(BackupOf(file)) == file.id && !(IdOf(file.path) == file.id);
        if (originalIsBackup) {
            ::SetFileAttributesW(file.path, FILE_ATTRIBUTE_NORMAL);
            if (!::MoveFileExW(BackupOf(file), file.path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                notBack.push_back(file.path);
                LetGoOfSecondNames(file);  // the backup's name holds the original now, its record with it
                continue;
            }
            ::SetFileAttributesW(file.path, file.attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL
                                                                                       : file.attributes);
        }
        bool backupBack = SettleBackup(file);
        if (originalIsBackup || backupBack)
            PutRecordBack(file);
        else if (!file.keptRecord.IsEmpty())
            DeleteSecondName(file.keptRecord, RecordOf(file));
    }
    m_files.clear();
    return notBack;
}
