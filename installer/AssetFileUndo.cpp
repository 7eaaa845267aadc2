#include "AssetFileUndo.h"

#include "DeleteFileRetried.h"

AssetFileUndo::~AssetFileUndo() { Commit(); }

namespace {
// Both names share the file's attributes, which the deletion resets: the
// backup keeps its own.
void DeleteSecondName(const CStringW& name, const CStringW& backup) {
    DWORD attributes = ::GetFileAttributesW(backup);
    DeleteFileRetried(name);
    if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(backup, attributes);
}
}  // namespace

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
        AssetFile file{path, IdOf(path), ::GetFileAttributesW(path), false, 0, false, false, 0};
        file.backupAttributes = ::GetFileAttributesW(BackupOf(file));
        if (file.backupAttributes != INVALID_FILE_ATTRIBUTES) {
            ::DeleteFileW(KeptBackupOf(file));  // a second name that a cut-short run left
            file.backupKept = ::CreateHardLinkW(KeptBackupOf(file), BackupOf(file), nullptr) != FALSE;
        }
        file.recordAttributes = ::GetFileAttributesW(RecordOf(file));
        file.recordThere = file.recordAttributes != INVALID_FILE_ATTRIBUTES;
        if (file.recordThere) {
            ::DeleteFileW(KeptRecordOf(file));
            file.recordKept = ::CreateHardLinkW(KeptRecordOf(file), RecordOf(file), nullptr) != FALSE;
        }
        m_files.push_back(file);
    }
}

// When the backup's name no longer holds it (the repacker renamed a game
// update over it), the second name takes it back; otherwise it goes.
bool AssetFileUndo::SettleBackup(const AssetFile& file) {
    if (!file.backupKept) return false;
    if (IdOf(BackupOf(file)) == IdOf(KeptBackupOf(file))) {
        DeleteSecondName(KeptBackupOf(file), BackupOf(file));
        return false;
    }
    ::SetFileAttributesW(BackupOf(file), FILE_ATTRIBUTE_NORMAL);
    if (::MoveFileExW(KeptBackupOf(file), BackupOf(file), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ::SetFileAttributesW(BackupOf(file), file.backupAttributes);
    return true;
}

void AssetFileUndo::PutRecordBack(const AssetFile& file) {
    if (file.recordKept) {
        if (IdOf(RecordOf(file)) == IdOf(KeptRecordOf(file))) {
            DeleteSecondName(KeptRecordOf(file), RecordOf(file));
            return;
        }
        ::SetFileAttributesW(RecordOf(file), FILE_ATTRIBUTE_NORMAL);
        if (::MoveFileExW(KeptRecordOf(file), RecordOf(file), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            ::SetFileAttributesW(RecordOf(file), file.recordAttributes);
        return;
    }
    if (file.recordThere) return;  // one without a second name (FAT) stays as the run left it
    ::SetFileAttributesW(RecordOf(file), FILE_ATTRIBUTE_NORMAL);
    DeleteFileRetried(RecordOf(file));
}

void AssetFileUndo::LetGoOfSecondNames(const AssetFile& file) {
    if (file.backupKept) DeleteSecondName(KeptBackupOf(file), BackupOf(file));
    if (file.recordKept) DeleteSecondName(KeptRecordOf(file), RecordOf(file));
}

void AssetFileUndo::Commit() {
    for (const AssetFile& file : m_files) LetGoOfSecondNames(file);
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
        else if (file.recordKept)
            DeleteSecondName(KeptRecordOf(file), RecordOf(file));
    }
    m_files.clear();
    return notBack;
}
