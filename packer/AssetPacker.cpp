#include "AssetPacker.h"

#include "AssetFileOrigin.h"
#include "AssetPaths.h"
#include "BackgroundFlush.h"
#include "BundleRebuild.h"
#include "CheckCommand.h"
#include "Console.h"
#include "ConsoleProgress.h"
#include "FileApi.h"
#include "FileNameLock.h"
#include "FileReadAt.h"
#include "FileStamp.h"
#include "FileSystem.h"
#include "OriginalComparison.h"
#include "Repack.h"
#include "RepackProgressText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {
const char kMenu[] =
    "资源导入导出工具\r\n------------------\r\n 1. 解包资源\r\n 2. 打包资源\r\n 0. 退出程序\r\n \r\n请选择:";

// The program's words: the check's line comes from the check.
const char kUsageHead[] =
    "usage: ostrak -in <asset file>...      rebuild each from its backup and <asset file>_unpak\n"
    "       ostrak -out <asset file>...     report each file (the unpacking is the exporter's)\n"
    "       ostrak <asset file>...          the menu: 1 unpack, 2 pack\n"
    "       ";
const char kUsageTail[] =
    "                                       the pack's dry run: what each replacement file does\n"
    "       ostrak --help                   this text\n"
    "The first pack keeps the asset file as its hidden backup <asset file>_bak; every\n"
    "pack rebuilds the asset file from that backup. Exit code 0 when every file was\n"
    "packed, 1 when any failed (the reason on standard error), 2 for an unknown option.\n";

void PrintUsage(FILE* to) {
    std::fputs(kUsageHead, to);
    std::fputs(kCheckUsage + std::strlen("usage: "), to);
    std::fputs(kUsageTail, to);
    std::fflush(to);
}

bool IsHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "/?") == 0;
}

void PrintLine(const char* text, const char* fileName) {
    ConsoleWriteText(text);
    ConsoleWriteBytes(fileName);
    ConsoleEndLine();
    ConsoleFlush();
}
}  // namespace

CAssetPacker::CAssetPacker(int argc, char* argv[]) {
    int firstFile = 0;
    Mode mode = SelectMode(argc, argv, firstFile);
    for (int i = firstFile; mode != ModeNone && i < argc; ++i) {
        if (mode == ModePack) PackFile(argv[i]);
        else UnpackFile(argv[i]);
    }
}

CAssetPacker::~CAssetPacker() {
    m_backupFile.Abort();
    m_assetFile.Abort();
    m_replacementFile.Abort();
}

CAssetPacker::Mode CAssetPacker::SelectMode(int argc, char* argv[], int& firstFile) {
    if (argc < 2) {
        ConsoleWriteText("无参数!");
        ConsoleEndLine();
        ConsoleFlush();
        return ModeNone;
    }
    firstFile = 2;
    if (std::strcmp(argv[1], "--check") == 0) {
        m_commandExitCode = RunCheckCommand(argc - 2, argv + 2);
        return ModeNone;
    }
    if (std::strcmp(argv[1], "-out") == 0) return ModeUnpack;
    if (std::strcmp(argv[1], "-in") == 0) return ModePack;
    // No option is an asset file for the menu: --help or a misspelling of one.
    if (IsHelp(argv[1]) || std::strncmp(argv[1], "--", 2) == 0) {
        PrintUsage(IsHelp(argv[1]) ? stdout : stderr);
        m_commandExitCode = IsHelp(argv[1]) ? 0 : 2;
        return ModeNone;
    }
    firstFile = 1;
    return ChooseFromMenu();
}

CAssetPacker::Mode CAssetPacker::ChooseFromMenu() {
    ConsoleWriteText(kMenu);
    ConsoleFlush();
    char choice = 0;
    if (!(std::cin >> choice)) return ModeNone;
    if (choice == '1') return ModeUnpack;
    if (choice == '2') return ModePack;
    return ModeNone;
}

void CAssetPacker::DerivePaths(const char* file) {
    AssetPaths paths = DeriveAssetPaths(file);
    m_fileName = paths.fileName;
    m_argument = file;
    m_folder = paths.folder;
    m_unpakFolder = paths.unpakFolder;
}

int CAssetPacker::Repack() {
    DiskLookup disk;
    ConsoleProgress progress;
    if (IsBundleFile(m_backupFile)) {
        BundleRebuild rebuild(RepackPaths{m_inputPath, m_rebuildPath, m_unpakFolder}, disk, progress);
        int result = rebuild.Run(m_backupFile, m_assetFile);
        if (result != 0) ReportFailure(NamedForItsSource(rebuild.Failed()));
        m_written = rebuild.Written();
        return result;
    }
    RepackWalk walk(m_backupFile, m_assetFile, m_replacementFile, RepackPaths{m_inputPath, m_rebuildPath, m_unpakFolder},
                    disk, progress);
    int result = walk.Run();
    if (result != 0) ReportFailure(NamedForItsSource(walk.Failed()));
    m_written = walk.Written();
    return result;
}

// The asset file is replaced in one step, and only by a complete rebuild that
// is on the disk: until then it stays exactly as it was, so a pack that fails
// or is killed leaves the original or the earlier rebuild in its place. The
// source is the backup, except where the asset file is an original itself:
// on the first pack, or when another program (a game update) wrote it since
// the last pack. That original becomes the backup, under a second name, before
// the rebuild takes its own name. The record of what the pack wrote is in
// place before the rebuild is.
void CAssetPacker::PackFile(const char* file) {
    DerivePaths(file);
    m_backupPath = BackupPathOf(file);
    m_rebuildPath = RebuildPathOf(file);
    m_recordPath = RecordPathOf(file);
    FileNameLock lock;
    if (!LockAssetFile(file, lock)) return ReportResult(false);
    // What a killed run left.
    DeleteFileA(m_rebuildPath);
    DeleteFileA(NewBackupPathOf(file));
    DeleteFileA(NewRecordPathOf(file));
    Source source;
    if (!ChooseSource(file, source)) return ReportResult(false);
    bool packed = Rebuild(file, source) && PutInPlace(file, source);
    if (!packed) DeleteFileA(m_rebuildPath);
    ReportResult(packed);
}

// Two packs of one file at once would delete each other's rebuild and put
// in place whatever is there: the pack holds the asset file's lock for its
// whole run, and a second one changes nothing.
bool CAssetPacker::LockAssetFile(const char* file, FileNameLock& lock) {
    CStringA cause;
    FileNameLock::Outcome outcome = lock.Take(file, m_backupPath, cause);
    if (outcome == FileNameLock::Taken) return true;
    // Where neither file is there, nothing can be built nor lost: the pack
    // goes on to say so.
    if (outcome == FileNameLock::Failed && !PathExists(file) && !PathExists(m_backupPath)) return true;
    if (outcome == FileNameLock::HeldElsewhere)
        cause = "another pack of it is running; nothing was done: pack again once that one has ended";
    ReportFailure(Failure(FileRole::AssetFile, cause).At(file));
    return false;
}

bool CAssetPacker::ChooseSource(const char* file, Source& source) {
    m_origin = AssetFileOrigin();
    if (!FileExists(m_backupPath)) {
        source = FirstPack;
        return true;
    }
    SetFileAttributesA(m_backupPath, FILE_ATTRIBUTE_HIDDEN);
    m_origin = JudgeAssetFile(file, m_backupPath, m_recordPath);
    const OriginalComparison& comparison = m_origin.comparison;
    if (comparison.verdict == OriginalComparison::BackupUnreadable) {
        ReportFailure(Failure(FileRole::Backup, CStringA("nothing can be built from it: ") + comparison.reason)
                          .At(m_backupPath));
        return false;
    }
    if (comparison.verdict == OriginalComparison::AssetFileUnreadable) {
        ReportUnreadable(file);
        return false;
    }
    source = comparison.verdict == OriginalComparison::AssetFileNewer ? NewerOriginal : FromBackup;
    if (source == NewerOriginal) ReportNewerOriginal(file);
    return true;
}

void CAssetPacker::ReportNewerOriginal(const char* file) {
    const OriginalComparison& comparison = m_origin.comparison;
    ReportFailure(Failure(FileRole::AssetFile,
                          CStringA(m_origin.byRecord ? "" : "it differs from its backup in ") + comparison.reason +
                              (m_origin.byRecord ? "" : ", which no rebuild changes") +
                              ": it is a newer original (the game was updated), "
                              "becomes the backup and is rebuilt from")
                      .At(file));
}

// Without its content nothing tells a game update from the last pack's
// rebuild: rather than rebuild an update away, the pack writes nothing.
void CAssetPacker::ReportUnreadable(const char* file) {
    ReportFailure(Failure(FileRole::AssetFile,
                          m_origin.comparison.reason +
                              "; nothing was written: pack again once no other program (a scanner, the game) holds it")
                      .At(file));
}

// The read of the asset file's whole content, where the choice of the source
// needs it, waits until the rebuild from the backup is written, and runs
// while the disk takes the rebuild: it then costs no time of its own. Should
// it show the asset file to be a newer original after all, that rebuild goes
// unused and the asset file is rebuilt from instead.
CAssetPacker::Standing CAssetPacker::SourceStands(const char* file, Source& source) {
    if (source != FromBackup) return Stands;
    SettleByContent(file, m_backupPath, m_origin);
    if (m_origin.comparison.verdict == OriginalComparison::AssetFileUnreadable) {
        ReportUnreadable(file);
        return Unjudged;
    }
    // The backup was read whole for the rebuild; should it fail now, the
    // comparison with it is left undone, and so is the pack.
    if (m_origin.comparison.verdict == OriginalComparison::BackupUnreadable) {
        ReportFailure(Failure(FileRole::Backup, CStringA("it could not be compared with the asset file: ") +
                                                    m_origin.comparison.reason + "; nothing was written")
                          .At(m_backupPath));
        return Unjudged;
    }
    if (m_origin.comparison.verdict != OriginalComparison::AssetFileNewer) return Stands;
    ReportNewerOriginal(file);
    source = NewerOriginal;
    return Changed;
}

// The rebuild goes to the disk before the files are closed: the step that
// puts it in place must never put there what the system has not written yet.
bool CAssetPacker::Rebuild(const char* file, Source& source) {
    if (!OpenBothFiles(source == FromBackup ? m_backupPath.GetString() : file)) return false;
    int result = Repack();
    // Read to the end: closed before the check, which may open it to compare,
    // sharing reading only.
    m_backupFile.Abort();
    try {
        Standing standing = result == 0 ? FlushWhileSourceIsConfirmed(file, source) : Stands;
        if (standing != Stands) {
            m_assetFile.Abort();
            DeleteFileA(m_rebuildPath);
            return standing == Changed && Rebuild(file, source);
        }
        CloseBothFiles();
    } catch (CFileException* e) {
        ReportFailure(Failure(FileRole::AssetFile, CStringA("it could not be written: ") + FileErrorText(*e)).At(m_rebuildPath));
        e->Delete();
        m_assetFile.Abort();
        result = 1;
    }
    return result == 0;
}

// A rebuild of a source that does not stand is not used: its flush's outcome
// no longer matters.
CAssetPacker::Standing CAssetPacker::FlushWhileSourceIsConfirmed(const char* file, Source& source) {
    BackgroundFlush flush(m_assetFile);
    Standing standing = SourceStands(file, source);
    if (standing == Stands) flush.Finish();
    return standing;
}

// An original in the asset file's place gets the backup's name too, in one
// step over any older backup; the record follows, then the rebuild takes the
// asset file's name. At every moment the asset file is the original or the
// complete rebuild. Should the last step fail, a first pack's backup goes
// again; after an update the update stays as asset file and backup both,
// from which the next pack rebuilds.
bool CAssetPacker::PutInPlace(const char* file, Source source) {
    const DWORD replace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (source != FromBackup && !MakeBackupOf(file)) return false;
    if (!WriteRecord(file)) return UndoFirstBackup(source);
    SetFileAttributesA(m_rebuildPath, FILE_ATTRIBUTE_NORMAL);
    if (MoveFileExA(m_rebuildPath, file, replace)) {
        SetFileAttributesA(m_backupPath, FILE_ATTRIBUTE_HIDDEN);
        return true;
    }
    ReportFailure(Failure(FileRole::AssetFile, CStringA("the rebuild could not replace it: ") +
                                                   FileErrorText(LastFileError()))
                      .At(file));
    return UndoFirstBackup(source);
}

// The second name is made beside the backup and moved over it: a backup in
// place is always whole.
bool CAssetPacker::MakeBackupOf(const char* file) {
    const CStringA newBackup = NewBackupPathOf(file);
    if (LinkOrCopyFile(file, newBackup) &&
        MoveFileExA(newBackup, m_backupPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ReportFailure(Failure(FileRole::Backup, CStringA("the original could not become it: ") +
                                                FileErrorText(LastFileError()))
                      .At(m_backupPath));
    DeleteFileA(newBackup);
    return false;
}

// The rebuild is named with the rebuild it may replace, if that one is ours:
// until the last step that one stays in place. Each is named by its stamp
// too, so that it need not be read to be known. (One in place with the new
// one's content is not named again: after a pack cut short at the last step
// it is known by its content, read once.) The rebuild is written and closed:
// its stamp is final, and its move into place keeps it.
bool CAssetPacker::WriteRecord(const char* file) {
    PackRecord record;
    record.rebuilds.push_back(m_written);
    record.stamps.push_back(StampOfFile(m_rebuildPath));
    for (const FileChecksum& inPlace : m_origin.rebuildInPlace) {
        if (inPlace == m_written) continue;
        record.rebuilds.push_back(inPlace);
        record.stamps.push_back(m_origin.assetStamp);
    }
    CStringA cause;
    if (IdentifyBackup(m_backupPath, record.backup, cause) &&
        WritePackRecord(m_recordPath, NewRecordPathOf(file), record, cause))
        return true;
    ReportFailure(Failure(FileRole::Record, cause).At(m_recordPath));
    return false;
}

// After a first pack that fails at its end the asset file is still the
// original: its second name as the backup goes, with the record of it. A
// backup that cannot go is said, and harms nothing: it equals the asset
// file, so the next pack takes it as the original it is.
bool CAssetPacker::UndoFirstBackup(Source source) {
    if (source != FirstPack) return false;
    if (DeleteFileA(m_backupPath)) {
        DeleteFileA(m_recordPath);
        return false;
    }
    ReportFailure(Failure(FileRole::Backup, CStringA("it could not be removed after the failed pack: ") +
                                                FileErrorText(LastFileError()))
                      .At(m_backupPath));
    return false;
}

bool CAssetPacker::OpenBothFiles(const char* input) {
    CFileException error;
    m_inputPath = input;
    if (!m_backupFile.Open(input, CFile::modeReadWrite, &error)) {
        Failure failure(FileRole::Backup, CStringA("it could not be opened: ") + FileErrorText(error));
        ReportFailure(NamedForItsSource(failure.At(input)));
        return false;
    }
    if (m_assetFile.Open(m_rebuildPath, CFile::modeCreate | CFile::modeReadWrite, &error)) {
        SetFileAttributesA(m_rebuildPath, FILE_ATTRIBUTE_HIDDEN);
        return true;
    }
    ReportFailure(Failure(FileRole::AssetFile, CStringA("its rebuild could not be created: ") + FileErrorText(error))
                      .At(m_rebuildPath));
    m_backupFile.Abort();
    return false;
}

// The walk names what it reads "the backup"; on a first pack, or after an
// update, that is the asset file itself.
Failure CAssetPacker::NamedForItsSource(const Failure& failure) const {
    if (failure.Role() != FileRole::Backup || m_inputPath == m_backupPath) return failure;
    return Failure(FileRole::AssetFile, failure.Cause()).At(failure.Path());
}

// Standard error carries why a file failed; the result line on standard
// output stays as it is.
void CAssetPacker::ReportFailure(const Failure& failure) {
    std::fprintf(stderr, "%s: %s\n", m_fileName.GetString(), failure.Text().GetString());
    std::fflush(stderr);
}

void CAssetPacker::CloseBothFiles() {
    m_backupFile.Abort();
    m_assetFile.Close();
}

void CAssetPacker::UnpackFile(const char* file) {
    DerivePaths(file);
    if (m_backupFile.Open(file, CFile::modeReadWrite)) m_backupFile.Abort();
    PrintLine(kRepackDoneLabel, m_fileName);
}

void CAssetPacker::ReportResult(bool packed) {
    if (!packed) m_anyFailed = true;
    PrintLine(packed ? kRepackDoneLabel : kRepackFailedLabel, m_fileName);
}
