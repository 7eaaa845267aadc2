#pragma once
// Helpers shared by the repacker's test programs: the current folder, one
// rebuild run over files on disk, and the console texts as the platform writes them.
#include "CFile.h"
#include "WholeFile.h"
#include "SerializedFileBuilder.h"
#include "TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#define TEST_SEP "\\"
#else
#define TEST_SEP "/"
#endif

// Makes folder the current folder for the object's lifetime.
class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const std::string& folder);
    ~CurrentFolderGuard();

private:
    std::string m_previous;
};

void WriteFileText(const std::string& path, const std::string& text);
bool PathExists(const std::string& path);
void MakeFolder(const std::string& path);

Bytes ToBytes(const std::string& text);
// Writes the file whole, making its folders first: a replacement beside a
// bundle's inner file, say. Throws as WriteFileBytes does.
void WriteFileInFolders(const std::filesystem::path& path, const Bytes& bytes);

// Name and content of one file in a replacement folder; a name ending with "/"
// makes a folder of that name instead.
typedef std::vector<std::pair<std::string, Bytes>> Replacements;

// File objects a test may hand to a rebuild in place of plain ones.
struct RebuildFiles {
    CFile* backup = nullptr;
    CFile* asset = nullptr;
    CFile* replacement = nullptr;
};

struct RebuildResult {
    int result = -1;
    std::string error;
    Bytes output;          // the asset file after the run
    std::string console;   // what the run wrote to standard output
    bool replacementLeftOpen = false;
};

// One rebuild of an asset file from backup, with the given files in its
// replacement folder (which is not created at all when makeFolder is false).
RebuildResult Rebuild(const Bytes& backup, const Replacements& files = Replacements(), bool makeFolder = true,
                      RebuildFiles use = RebuildFiles());

// A table entry read from a serialized file.
struct Entry {
    int32_t pathId;
    uint32_t byteStart;
    uint32_t byteSize;
    int32_t typeId;
};
Entry ReadEntry(const Bytes& file, uint32_t tableOffset, uint32_t index);
// The stored bytes of the entry's object.
Bytes ObjectBytes(const Bytes& file, uint32_t dataOffset, const Entry& entry);

// The built file's objects placed again at the given data-area offsets, with
// fill bytes everywhere else in a data area of dataSize bytes.
Bytes Relayout(const BuiltFile& built, const std::vector<uint32_t>& starts, uint32_t dataSize, uint8_t fill);

// Sets a big-endian header field, or a little-endian field anywhere.
void PutU32BE(Bytes& bytes, size_t offset, uint32_t value);
void PutU32LE(Bytes& bytes, size_t offset, uint32_t value);

// The console texts in the bytes the platform writes: code page 936 on
// Windows, UTF-8 elsewhere.
enum ConsoleText { kUpdating, kDone, kFailed, kNoArguments, kMenu };

// The line end the program writes after each result line.
#ifdef _WIN32
const std::string kLineEnd = "\r\n";
#else
const std::string kLineEnd = "\n";
#endif
std::string Expected(ConsoleText text);
// The progress figures printed, in order, such as " 1", "33", "100".
std::vector<std::string> ProgressFigures(const std::string& console);

// Gathers standard output byte for byte (gtest's own capture reads it back in
// text mode on Windows, which would hide the CR of every CR LF).
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string Finish();

private:
    int m_saved;
    std::string m_path;  // the file's name where it has one (Windows)
    std::FILE* m_file;
};
// The console output with every progress text taken out.
std::string WithoutProgress(const std::string& console);

// Files that would carry a read outside them, each with the reason it is broken.
struct MalformedCase {
    std::string name;
    Bytes bytes;
};
std::vector<MalformedCase> MalformedFiles();

// A small well-formed asset file with objects of every rule, and replacement
// files that change some of them.
BuiltFile SampleAssetFile();
// The sample's objects and types, for a test to add to before building.
SerializedFileBuilder SampleAssetFileBuilder();
Replacements SampleReplacements();
