#include "AssetPacker.h"

#include "AssetPaths.h"
#include "CheckCommand.h"
#include "Console.h"
#include "ConsoleProgress.h"
#include "FileApi.h"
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
        m_checkExitCode = RunCheckCommand(argc - 2, argv + 2);
        return ModeNone;
    }
    if (std::strcmp(argv[1], "-out") == 0) return ModeUnpack;
    if (std::strcmp(argv[1], "-in") == 0) return ModePack;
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
    m_fileTitle = paths.fileTitle;
    m_folder = paths.folder;
    m_unpakFolder = paths.unpakFolder;
}

int CAssetPacker::Repack() {
    DiskLookup disk;
    ConsoleProgress progress;
    RepackWalk walk(m_backupFile, m_assetFile, m_replacementFile, RepackPaths{m_inputPath, m_rebuildPath, m_unpakFolder},
                    disk, progress);
    int result = walk.Run();
    if (result != 0) ReportFailure(NamedForItsSource(walk.Failed()));
    return result;
}

// The asset file is replaced in one step, and only by a complete rebuild that
// is on the disk: until then it and the backup stay exactly as they were, so a
// pack that fails or is killed changes neither. The source is the backup,
// except where the asset file is an original itself: on the first pack, or
// when the game has been updated since the backup was made. That original
// becomes the backup in the same step that lets go of any older one.
void CAssetPacker::PackFile(const char* file) {
    DerivePaths(file);
    m_backupPath = BackupPathOf(file);
    m_rebuildPath = RebuildPathOf(file);
    DeleteFileA(m_rebuildPath);  // what a killed run left
    Source source;
    if (!ChooseSource(file, source)) return ReportResult(false);
    const char* input = source == FromBackup ? m_backupPath.GetString() : file;
    bool packed = Rebuild(input) && PutInPlace(file, source);
    if (!packed) DeleteFileA(m_rebuildPath);
    ReportResult(packed);
}

bool CAssetPacker::ChooseSource(const char* file, Source& source) {
    if (!FileExists(m_backupPath)) {
        source = FirstPack;
        return true;
    }
    SetFileAttributesA(m_backupPath, FILE_ATTRIBUTE_HIDDEN);
    OriginalComparison comparison = CompareWithBackup(file, m_backupPath);
    if (comparison.verdict == OriginalComparison::BackupUnreadable) {
        ReportFailure(Failure(FileRole::Backup, CStringA("nothing can be built from it: ") + comparison.reason)
                          .At(m_backupPath));
        return false;
    }
    source = comparison.verdict == OriginalComparison::AssetFileNewer ? NewerOriginal : FromBackup;
    if (source == NewerOriginal)
        ReportFailure(Failure(FileRole::AssetFile,
                              CStringA("it differs from its backup in ") + comparison.reason +
                                  ", which no rebuild changes: it is a newer original (the game was updated), "
                                  "becomes the backup and is rebuilt from")
                          .At(file));
    return true;
}

// The rebuild goes to the disk before the files are closed: the step that
// puts it in place must never put there what the system has not written yet.
bool CAssetPacker::Rebuild(const char* input) {
    if (!OpenBothFiles(input)) return false;
    int result = Repack();
    try {
        if (result == 0) m_assetFile.Flush();
        CloseBothFiles();
    } catch (CFileException* e) {
        ReportFailure(Failure(FileRole::AssetFile, CStringA("it could not be written: ") + FileErrorText(*e)).At(m_rebuildPath));
        e->Delete();
        m_assetFile.Abort();
        result = 1;
    }
    return result == 0;
}

// An original in the asset file's place moves to the backup first; the
// rebuild then takes the free name. Should that last step fail, the original
// goes back to the asset file's name, unpatched.
bool CAssetPacker::PutInPlace(const char* file, Source source) {
    const DWORD replace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    bool moved = source == FirstPack ? RenameFile(file, m_backupPath) == 0
               : source == NewerOriginal ? MoveFileExA(file, m_backupPath, replace) != FALSE
                                         : true;
    if (!moved) {
        ReportFailure(Failure(FileRole::Backup, CStringA("the original could not become it: ") +
                                                    FileErrorText(LastFileError()))
                          .At(m_backupPath));
        return false;
    }
    SetFileAttributesA(m_backupPath, FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA(m_rebuildPath, FILE_ATTRIBUTE_NORMAL);
    if (MoveFileExA(m_rebuildPath, file, replace)) return true;
    ReportFailure(Failure(FileRole::AssetFile, CStringA("the rebuild could not replace it: ") +
                                                   FileErrorText(LastFileError()))
                      .At(file));
    if (source != FromBackup && RenameFile(m_backupPath, file) == 0) SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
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
