/*
 * Runs the repacker inside the test process and lays out the folder it works on. A test first
 * builds a GameFolder, which writes the asset file and its replacements under relative names, then
 * passes the folder's argument to RunPacker. That call swaps standard input, captures standard
 * output while the packer is constructed, and puts the input back. The attribute helpers at the
 * end have a Windows form and a plain one for other systems.
 */
#include "PackerRun.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

PackerRun RunPacker(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> words{"ostrak"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings, so words must be complete by now: a later insertion
    // could move them.
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    std::istringstream in(input);
    std::streambuf* previous = std::cin.rdbuf(in.rdbuf());
    std::cin.clear();
    PackerRun run;
    StdoutCapture capture;
    // The constructor carries out the whole batch, so the input swap and the capture need to
    // enclose only this line.
    run.packer.reset(new CAssetPacker(static_cast<int>(words.size()), argv.data()));
    run.console = capture.Finish();
    // Must happen before the local stream is destroyed, or std::cin would keep a pointer to a dead
    // buffer.
    std::cin.rdbuf(previous);
    std::cin.clear();
    run.exitCode = run.packer->ExitCode();
    return run;
}

// m_root is declared before m_current, so the folder exists when it becomes current, and the
// relative paths below land inside it.
GameFolder::GameFolder(const Bytes& asset, const Replacements& files, bool makeReplacementFolder)
    : m_root(), m_current(m_root.Path()) {
    MakeFolder("Brinefall_Data");
    WriteFileBytes(Asset(), asset);
    if (!makeReplacementFolder) return;
    const std::string unpak = Asset() + "_unpak";
    MakeFolder(unpak);
    for (const auto& file : files) WriteFileBytes(unpak + TEST_SEP + file.first, file.second);
}

std::string GameFolder::Argument() const { return "." TEST_SEP "Brinefall_Data" TEST_SEP "resources.assets"; }
std::string GameFolder::Asset() const { return "Brinefall_Data" TEST_SEP "resources.assets"; }
std::string GameFolder::Backup() const { return Asset() + "_bak"; }
std::string GameFolder::Rebuild() const { return Asset() + "_new"; }
std::string GameFolder::Record() const { return Asset() + "_packed"; }

#ifdef _WIN32
namespace {
// Wine reports every regular file on a Unix file system as an archive, whatever
// was set; only there is that bit left out of the comparison.
bool RunsUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
}  // namespace

void ExpectOnlyHidden(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // A missing file's value has all bits set and is left whole, so the check below fails on it.
    if (RunsUnderWine() && attributes != INVALID_FILE_ATTRIBUTES) attributes &= ~DWORD(FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(attributes, DWORD(FILE_ATTRIBUTE_HIDDEN)) << path;
}
bool IsHidden(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // Without the first test a missing file would count as hidden, since its value has every bit
    // set.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}
void SetAttributes(const std::string& path, unsigned long attributes) { SetFileAttributesA(path.c_str(), attributes); }
#else
void ExpectOnlyHidden(const std::string& path) { EXPECT_TRUE(PathExists(path)) << path; }
bool IsHidden(const std::string&) { return false; }
void SetAttributes(const std::string&, unsigned long) {}
#endif
