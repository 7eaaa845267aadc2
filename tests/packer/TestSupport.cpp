/*
 * Runs a rebuild over real files in a temporary folder and takes the resulting bytes apart for the
 * tests. Rebuild writes the backup and the replacements to disk, drives RepackWalk with standard
 * output diverted by StdoutCapture, and gathers result, error, console text and output. The table
 * helpers read entries and objects from such bytes or lay them out anew, and the console helpers
 * find progress texts by the wording in Expected. StdoutCapture and CurrentFolderGuard change
 * state of the whole process and put it back when destroyed.
 */
#include "TestSupport.h"

#include "ConsoleProgress.h"
#include "Repack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// The old folder is stored before the change. If the change throws, the destructor does not run,
// and there is nothing to put back.
CurrentFolderGuard::CurrentFolderGuard(const std::string& folder) : m_previous(fs::current_path().string()) {
    fs::current_path(folder);
}

CurrentFolderGuard::~CurrentFolderGuard() {
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
}

void WriteFileText(const std::string& path, const std::string& text) { WriteFileBytes(path, ToBytes(text)); }

bool PathExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

void MakeFolder(const std::string& path) { fs::create_directories(path); }

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void WriteFileInFolders(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    WriteFileBytes(path.string(), bytes);
}

RebuildResult Rebuild(const Bytes& backup, const Replacements& files, bool makeFolder, RebuildFiles use) {
    TempFolder folder;
    const std::string backupPath = folder.File("resources.assets_bak");
    const std::string assetPath = folder.File("resources.assets");
    const std::string unpak = folder.File("resources.assets_unpak");
    WriteFileBytes(backupPath, backup);
    if (makeFolder) {
        MakeFolder(unpak);
        for (const auto& file : files) {
            const std::string path = unpak + TEST_SEP + file.first;
            // Entries are made in list order, so a folder entry such as "1_sub/" goes before the
            // files inside it. The empty check comes first because back() on an empty string is
            // undefined.
            if (!file.first.empty() && file.first.back() == '/') MakeFolder(path);
            else WriteFileBytes(path, file.second);
        }
    }

    CFile plainBackup, plainAsset, plainReplacement;
    CFile& backupFile = use.backup ? *use.backup : plainBackup;
    CFile& assetFile = use.asset ? *use.asset : plainAsset;
    CFile& replacementFile = use.replacement ? *use.replacement : plainReplacement;
    if (!backupFile.Open(backupPath.c_str(), CFile::modeReadWrite) ||
        !assetFile.Open(assetPath.c_str(), CFile::modeCreate | CFile::modeReadWrite))
        throw std::runtime_error("cannot open the rebuild's files");

    RebuildResult result;
    StdoutCapture capture;
    DiskLookup disk;
    ConsoleProgress progress;
    RepackPaths paths{backupPath.c_str(), assetPath.c_str(), (unpak + TEST_SEP).c_str()};
    RepackWalk walk(backupFile, assetFile, replacementFile, paths, disk, progress);
    result.result = walk.Run();
    result.console = capture.Finish();
    result.error = walk.Failed().Text().GetString();
    // Read before the Abort calls, which would hide a replacement file the walk left open. Files
    // handed in by the caller are aborted too, before the asset file is read back by its path.
    result.replacementLeftOpen = replacementFile.IsOpen();
    backupFile.Abort();
    assetFile.Abort();
    replacementFile.Abort();
    result.output = ReadFileBytes(assetPath);
    return result;
}

Entry ReadEntry(const Bytes& file, uint32_t tableOffset, uint32_t index) {
    // Entries are 20 bytes apart, and the last four bytes of each are not read: with the table at
    // 44, entry 2 starts at 84.
    size_t at = tableOffset + size_t(index) * 20;
    return Entry{int32_t(ReadU32LE(file, at)), ReadU32LE(file, at + 4), ReadU32LE(file, at + 8),
                 int32_t(ReadU32LE(file, at + 12))};
}

Bytes ObjectBytes(const Bytes& file, uint32_t dataOffset, const Entry& entry) {
    size_t from = size_t(dataOffset) + entry.byteStart;
    if (from + entry.byteSize > file.size()) throw std::out_of_range("object outside the file");
    return Bytes(file.begin() + from, file.begin() + from + entry.byteSize);
}

// Keeps everything before the data offset, then rewrites only the byte starts and the file size in
// the header. starts may not be longer than the object table, and each start plus its object's
// size must stay within dataSize. An object left out of starts keeps its old entry while its bytes
// become fill.
Bytes Relayout(const BuiltFile& built, const std::vector<uint32_t>& starts, uint32_t dataSize, uint8_t fill) {
    Bytes out(built.bytes.begin(), built.bytes.begin() + built.dataOffset);
    out.resize(size_t(built.dataOffset) + dataSize, fill);
    for (uint32_t i = 0; i < starts.size(); ++i) {
        Entry entry = ReadEntry(built.bytes, built.tableOffset, i);
        Bytes data = ObjectBytes(built.bytes, built.dataOffset, entry);
        std::copy(data.begin(), data.end(), out.begin() + built.dataOffset + starts[i]);
        PutU32LE(out, built.tableOffset + size_t(i) * 20 + 4, starts[i]);
    }
    PutU32BE(out, 4, uint32_t(out.size()));
    return out;
}

void PutU32BE(Bytes& bytes, size_t offset, uint32_t value) {
    bytes.at(offset) = uint8_t(value >> 24);
    bytes.at(offset + 1) = uint8_t(value >> 16);
    bytes.at(offset + 2) = uint8_t(value >> 8);
    bytes.at(offset + 3) = uint8_t(value);
}

void PutU32LE(Bytes& bytes, size_t offset, uint32_t value) {
    bytes.at(offset) = uint8_t(value);
    bytes.at(offset + 1) = uint8_t(value >> 8);
    bytes.at(offset + 2) = uint8_t(value >> 16);
    bytes.at(offset + 3) = uint8_t(value >> 24);
}

std::string Expected(ConsoleText text) {
#ifdef _WIN32
    switch (text) {
    case kUpdating: return "\xB8\xFC\xD0\xC2\xD6\xD0";
    case kDone: return "\xCD\xEA\xB3\xC9: ";
    case kFailed: return "\xB7\xA2\xC9\xFA\xB4\xED\xCE\xF3: ";
    case kNoArguments: return "\xCE\xDE\xB2\xCE\xCA\xFD!";
    case kMenu:
        return "\xD7\xCA\xD4\xB4\xB5\xBC\xC8\xEB\xB5\xBC\xB3\xF6\xB9\xA4\xBE\xDF\r\n------------------\r\n"
               " 1. \xBD\xE2\xB0\xFC\xD7\xCA\xD4\xB4\r\n 2. \xB4\xF2\xB0\xFC\xD7\xCA\xD4\xB4\r\n"
               " 0. \xCD\xCB\xB3\xF6\xB3\xCC\xD0\xF2\r\n \r\n\xC7\xEB\xD1\xA1\xD4\xF1:";
    }
#else
    switch (text) {
    case kUpdating: return "更新中";
    case kDone: return "完成: ";
    case kFailed: return "发生错误: ";
    case kNoArguments: return "无参数!";
    case kMenu: return "资源导入导出工具\r\n------------------\r\n 1. 解包资源\r\n 2. 打包资源\r\n 0. 退出程序\r\n \r\n请选择:";
    }
#endif
    return std::string();
}

std::vector<std::string> ProgressFigures(const std::string& console) {
    const std::string lead = Expected(kUpdating) + "\t";
    std::vector<std::string> figures;
    // Text such as lead, " 1", "%\r", lead, "33", "%\r" gives " 1" and "33", the padding blank
    // kept. A last text without its end is reported as a figure of its own, so a comparison fails
    // visibly instead of missing an entry.
    for (size_t at = console.find(lead); at != std::string::npos; at = console.find(lead, at + 1)) {
        size_t from = at + lead.size();
        size_t end = console.find("%\r", from);
        figures.push_back(end == std::string::npos ? "<unterminated>" : console.substr(from, end - from));
    }
    return figures;
}

std::string WithoutProgress(const std::string& console) {
    std::string rest = console;
    const std::string lead = Expected(kUpdating) + "\t";
    // The search starts from the front again after each cut, and ends because every cut shortens
    // the text. The + 2 takes the percent sign and the CR as well.
    for (size_t at; (at = rest.find(lead)) != std::string::npos;) {
        size_t end = rest.find("%\r", at);
        rest.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    return rest;
}

namespace {
// The C run-time's tmpfile() under Wine picks a free name, frees it and then
// creates it: two test programs at once can pick the same one and one of them
// fails. GetTempFileName keeps the file it names.
std::FILE* NewTemporaryFile(std::string& path) {
#ifdef _WIN32
    char folder[MAX_PATH], name[MAX_PATH];
    DWORD length = ::GetTempPathA(MAX_PATH, folder);
    // A length of MAX_PATH or more means the folder did not fit the buffer. With 0 as its number
    // GetTempFileNameA creates the file, so it has to be deleted if opening it fails.
    if (length == 0 || length >= MAX_PATH || ::GetTempFileNameA(folder, "out", 0, name) == 0) return nullptr;
    path = name;
    std::FILE* file = std::fopen(name, "w+b");
    if (!file) ::DeleteFileA(name);
    return file;
#else
    path.clear();
    return std::tmpfile();
#endif
}
}  // namespace

// m_path must stay declared before m_file in the class: members are initialised in that order, and
// NewTemporaryFile writes into the path while m_file is being set.
StdoutCapture::StdoutCapture() : m_saved(-1), m_file(NewTemporaryFile(m_path)) {
    if (!m_file) throw std::runtime_error("no temporary file for standard output");
    // Sends text buffered earlier to the real output; left in the buffer, it would end up in the
    // capture.
    std::fflush(stdout);
    m_saved = dup(fileno(stdout));
    dup2(fileno(m_file), fileno(stdout));
}

StdoutCapture::~StdoutCapture() { Finish(); }

std::string StdoutCapture::Finish() {
    // Makes a second call harmless: the destructor calls Finish again after a test has already
    // fetched the text.
    if (m_saved < 0) return std::string();
    // Flushed while output is still diverted, or the last text would go to the real output and be
    // missing from the result.
    std::fflush(stdout);
    dup2(m_saved, fileno(stdout));
    close(m_saved);
    m_saved = -1;
    std::string bytes;
    // The diverted output and m_file share one file position, which stands after the captured
    // text.
    std::rewind(m_file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) bytes.append(buffer, n);
    std::fclose(m_file);
    m_file = nullptr;
#ifdef _WIN32
    if (!m_path.empty()) ::DeleteFileA(m_path.c_str());
#endif
    return bytes;
}
