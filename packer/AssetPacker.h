#pragma once
// One run of the repacker: the command line or the menu, and for every file
// argument the path derivation, the backup rule, the rebuild and its result line.
#include "AssetFileOrigin.h"
#include "AssetPaths.h"
#include "CFile.h"
#include "CString.h"
#include "Crc32c.h"
#include "Failure.h"

#include <vector>

class CAssetPacker {
public:
    // Runs the whole batch over the arguments.
    CAssetPacker(int argc, char* argv[]);
    ~CAssetPacker();

    // 1 when any file of the batch failed to pack, 0 otherwise; for --check,
    // the check's; for --help 0, for an unknown option 2.
    int ExitCode() const { return m_commandExitCode >= 0 ? m_commandExitCode : m_anyFailed ? 1 : 0; }

    void DerivePaths(const char* file);
    int Repack();

    const CStringA& Folder() const { return m_folder; }
    const CStringA& FileName() const { return m_fileName; }
    // The file name as the shell displays it. Nothing the program does needs
    // it, so it is derived only when asked: on Windows that loads comdlg32,
    // which under Wine costs the start-up a good part of a large rebuild's time.
    CStringA FileTitle() const { return FileTitleOf(m_argument); }
    const CStringA& UnpakFolder() const { return m_unpakFolder; }
    const CStringA& BackupPath() const { return m_backupPath; }

private:
    enum Mode { ModeNone, ModeUnpack, ModePack };
    // What the rebuild reads: the backup, or the asset file as the original
    // that becomes the backup (no backup yet, or the game was updated).
    enum Source { FromBackup, FirstPack, NewerOriginal };
    // Whether the source chosen before the rebuild stands once the asset
    // file's content is read: it does, it changed (the rebuild is made again
    // from the newer original), or the asset file could not be read (the pack fails).
    enum Standing { Stands, Changed, Unjudged };

    Mode SelectMode(int argc, char* argv[], int& firstFile);
    Mode ChooseFromMenu();
    void PackFile(const char* file);
    void UnpackFile(const char* file);
    bool LockAssetFile(const char* file, class FileNameLock& lock);
    bool ChooseSource(const char* file, Source& source);
    void ReportNewerOriginal(const char* file);
    void ReportUnreadable(const char* file);
    Standing SourceStands(const char* file, Source& source);
    // source turns from FromBackup to NewerOriginal where the asset file's
    // content shows it to be one.
    bool Rebuild(const char* file, Source& source);
    Standing FlushWhileSourceIsConfirmed(const char* file, Source& source);
    bool PutInPlace(const char* file, Source source);
    bool MakeBackupOf(const char* file);
    bool WriteRecord(const char* file);
    bool UndoFirstBackup(Source source);
    bool OpenBothFiles(const char* input);
    void CloseBothFiles();
    void ReportResult(bool packed);
    Failure NamedForItsSource(const Failure& failure) const;
    void ReportFailure(const Failure& failure);

    CFile m_backupFile;
    CFile m_assetFile;
    CFile m_replacementFile;
    CStringA m_folder;
    CStringA m_fileName;
    CStringA m_argument;  // the asset file as the command line named it
    CStringA m_unpakFolder;
    CStringA m_backupPath;
    CStringA m_inputPath;    // what the rebuild reads: the backup or the asset file
    CStringA m_rebuildPath;  // the rebuild in the making, hidden beside the asset file
    CStringA m_recordPath;   // the record of what the last pack wrote
    FileChecksum m_written;  // what the rebuild holds
    AssetFileOrigin m_origin;  // who wrote the asset file in place, and the rebuild it is, if any
    bool m_anyFailed = false;
    int m_commandExitCode = -1;  // set by --check, --help and an unknown option only
};
