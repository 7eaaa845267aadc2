#include "AssetPacker.h"

#include "AssetPaths.h"
#include "CheckCommand.h"
#include "Console.h"
#include "ConsoleProgress.h"
#include "FileApi.h"
#include "FileSystem.h"
#include "Repack.h"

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
    RepackWalk walk(m_backupFile, m_assetFile, m_replacementFile, RepackPaths{m_backupPath, m_assetPath, m_unpakFolder},
                    disk, progress);
    int result = walk.Run();
    if (result != 0) ReportFailure(walk.Failed());
    return result;
}

// The asset file is recreated only once its untouched contents are safe in the
// backup; any step that fails before that leaves it as it was. The rename
// never replaces a file, so a backup is never overwritten.
void CAssetPacker::PackFile(const char* file) {
    DerivePaths(file);
    m_backupPath = BackupPathOf(file);
    m_assetPath = file;
    bool backupIsNew = false;
    if (!FileExists(m_backupPath)) {
        if (RenameFile(file, m_backupPath) != 0) {
            ReportFailure(Failure(FileRole::Backup, CStringA("it could not be made: ") + std::strerror(errno)).At(m_backupPath));
            return ReportResult(false);
        }
        backupIsNew = true;
    }
    SetFileAttributesA(m_backupPath, FILE_ATTRIBUTE_HIDDEN);
    if (!OpenBothFiles(file)) {
        if (backupIsNew) UndoNewBackup(file);
        return ReportResult(false);
    }
    int result = Repack();
    try {
        CloseBothFiles();
    } catch (CFileException* e) {
        ReportFailure(Failure(FileRole::AssetFile, CStringA("it could not be closed: ") + FileErrorText(*e)).At(file));
        e->Delete();
        result = 1;
    }
    if (result != 0) RestoreFromBackup(file);
    ReportResult(result == 0);
}

bool CAssetPacker::OpenBothFiles(const char* file) {
    CFileException error;
    if (!m_backupFile.Open(m_backupPath, CFile::modeReadWrite, &error)) {
        ReportFailure(Failure(FileRole::Backup, CStringA("it could not be opened: ") + FileErrorText(error)).At(m_backupPath));
        return false;
    }
    if (m_assetFile.Open(file, CFile::modeCreate | CFile::modeReadWrite, &error)) return true;
    ReportFailure(Failure(FileRole::AssetFile, CStringA("it could not be created: ") + FileErrorText(error)).At(file));
    m_backupFile.Abort();
    return false;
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

// The backup made by this run goes back to its own name: nothing was written yet.
void CAssetPacker::UndoNewBackup(const char* file) {
    if (RenameFile(m_backupPath, file) == 0) SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
}

// The backup goes only once the asset file holds its contents again. Where the
// copy fails (a full disk), moving the backup over the asset file needs no room.
void CAssetPacker::RestoreFromBackup(const char* file) {
    if (CopyFileA(m_backupPath, file, FALSE)) {
        SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(m_backupPath);
        return;
    }
    if (MoveFileExA(m_backupPath, file, MOVEFILE_REPLACE_EXISTING))
        SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
}

void CAssetPacker::UnpackFile(const char* file) {
    DerivePaths(file);
    if (m_backupFile.Open(file, CFile::modeReadWrite)) m_backupFile.Abort();
    PrintLine("完成: ", m_fileName);
}

void CAssetPacker::ReportResult(bool packed) {
    if (!packed) m_anyFailed = true;
    PrintLine(packed ? "完成: " : "发生错误: ", m_fileName);
}
