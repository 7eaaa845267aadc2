// The installation's steps run in a scratch game folder as the window runs
// them: every way they can stop, each with its result, the progress it
// reported and every game file as it was before; and the success.
#include "CFile.h"
#include "FailureText.h"
#include "Installation.h"
#include "KeptOriginals.h"
#include "Noise.h"
#include "PatchPlan.h"
#include "PayloadExtraction.h"
#include "Retried.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// Failures name the result, not its number.
void PrintTo(InstallResult result, std::ostream* out) {
    static const char* const kNames[] = {"Succeeded",          "NotGameFolder",      "AnotherInstallationRuns",
                                         "ReplacementFolderInTheWay", "ArchiveUnreadable", "EntryNameRefused",
                                         "EntryNotExtracted",  "FileInUse",          "NoRoom",
                                         "NextEntryUnreachable", "RepackerChanged", "RepackerNotStarted",
                                         "RepackFailed", "DescriptionDamaged", "FolderNotWritable", "PathTooLong"};
    *out << kNames[static_cast<int>(result)];
}

namespace {
const DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
const DWORD kHiddenFolder = kFolder | FILE_ATTRIBUTE_HIDDEN;
const DWORD kArchived = FILE_ATTRIBUTE_ARCHIVE;
const DWORD kHiddenArchived = kArchived | FILE_ATTRIBUTE_HIDDEN;
const char kReplacementText[] = "replacement text of object 372";
const char kPatchFonts[] = "the patch's fonts";
const wchar_t kExitVariable[] = L"QIMBAL_STAND_IN_EXIT";

std::string Narrow(const CStringW& text) {
    std::string narrow;
    for (int i = 0; i < text.GetLength(); ++i) narrow += static_cast<char>(text[i] < 0x80 ? text[i] : '?');
    return narrow;
}

// What the extraction reported, one line a call; the repack's percentages apart.
class RecordedProgress : public ExtractionProgress, public RepackerWatcher {
public:
    void ExtractionStarts(int entryCount) override { calls.push_back("starts with " + std::to_string(entryCount)); }
    void EntryReached(int position) override { calls.push_back("entry " + std::to_string(position)); }
    void RepackerAdvanced(int percent) override { percents.push_back(percent); }
    void WhileRepackerRuns() override {}
    std::vector<std::string> calls;
    std::vector<int> percents;
};

std::vector<std::string> ProgressUpTo(int entries, int reached) {
    if (reached < 0) return {};
    std::vector<std::string> calls{"starts with " + std::to_string(entries)};
    for (int i = 1; i <= reached; ++i) calls.push_back("entry " + std::to_string(i));
    return calls;
}

// Every file and folder under folder: its attributes, and a file's bytes.
typedef std::map<std::string, std::string> Snapshot;

// A file's bytes as a snapshot holds them: longer ones by their size and
// CRC-32, so that a failure does not print megabytes.
std::string Described(const std::string& content) {
    if (content.size() <= 256) return content;
    char text[64];
    uLong crc = ::crc32(0L, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size()));
    std::snprintf(text, sizeof text, "%lu bytes, CRC-32 %08lX", static_cast<unsigned long>(content.size()), crc);
    return text;
}

void AddTree(const CStringW& folder, const std::string& relative, Snapshot& snapshot) {
    WIN32_FIND_DATAW data;
    HANDLE search = ::FindFirstFileW(folder + L"\\*", &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        CStringW name(data.cFileName);
        if (name == L"." || name == L"..") continue;
        CStringW path = folder + L"\\" + name;
        std::string key = relative + Narrow(name);
        char attributes[16];
        std::snprintf(attributes, sizeof attributes, "%#lx ", static_cast<unsigned long>(Attributes(path)));
        bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        snapshot[key] = attributes + (isFolder ? std::string("folder") : Described(ReadTextFile(path)));
        if (isFolder) AddTree(path, key + "\\", snapshot);
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
}

// A game's main folder as the installer finds it, the current folder while
// this lives, with room for the test's own files beside it.
class GameFolder {
public:
    GameFolder() : m_game(m_scratch / L"game") {
        wchar_t previous[MAX_PATH];
        ::GetCurrentDirectoryW(MAX_PATH, previous);
        m_previous = previous;
        for (const wchar_t* folder : {L"", L"\\External", L"\\Brinefall_Data"})
            if (!::CreateDirectoryW(m_game + folder, nullptr)) throw std::runtime_error("cannot make the game folder");
        WriteTextFile(Path(L"External\\Langs.enc"), "the game's languages");
        WriteTextFile(Path(L"External\\Fonts.assetbundle"), "the game's fonts");
        WriteTextFile(Path(L"Brinefall_Data\\resources.assets"), "the game's assets");
        WriteTextFile(Path(L"Brinefall_Data\\level0"), "a level");
        ::SetCurrentDirectoryW(m_game);
    }
    ~GameFolder() { ::SetCurrentDirectoryW(m_previous); }

    CStringW Path(const wchar_t* relative) const { return m_game + L"\\" + relative; }
    CStringW Beside(const wchar_t* name) const { return m_scratch / name; }
    Snapshot Files() const {
        Snapshot snapshot;
        AddTree(m_game, "", snapshot);
        return snapshot;
    }

private:
    ScratchFolder m_scratch;
    CStringW m_game;
    CStringW m_previous;
};

struct ArchiveEntry {
    const char* name;  // a folder's ends with '/'
    std::string content;
    DWORD attributes;
};

// The shipped payload's layout, in small; the repacker entry and the fonts are given.
std::vector<ArchiveEntry> ShippedLayout(const std::string& repacker, const std::string& fonts = kPatchFonts) {
    return {
        {"External/", "", kFolder},
        {"External/Fonts.assetbundle", fonts, kArchived},
        {"Brinefall_Data/", "", kFolder},
        {"Brinefall_Data/resources.assets_unpak/", "", kHiddenFolder},
        {"Brinefall_Data/resources.assets_unpak/372_common.xml", kReplacementText, kHiddenArchived},
        {"Brinefall_Data/Ostrak.exe", repacker, kHiddenArchived},
    };
}
const int kShippedEntries = 6;

// Entries are stored, not deflated, so that a test can damage an entry's bytes in place.
std::string ZipBytes(const std::vector<ArchiveEntry>& entries, const CStringW& path) {
    zipFile zip = zipOpen64(Narrow(path).c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("cannot create the test archive");
    for (const ArchiveEntry& entry : entries) {
        zip_fileinfo info = {};
        info.external_fa = entry.attributes;
        bool written = zipOpenNewFileInZip(zip, entry.name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) == ZIP_OK &&
                       (entry.content.empty() ||
                        zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())) == ZIP_OK) &&
                       zipCloseFileInZip(zip) == ZIP_OK;
        if (!written) throw std::runtime_error("cannot write the test archive");
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("cannot finish the test archive");
    return ReadTextFile(path);
}

enum class Payload {
    Shipped,
    NotAZip,
    Empty,
    DamagedText,
    RepackerNotAProgram,
    ClimbingOut,
    CaseTwin,
    LargeFonts,         // fonts of several extraction pieces
    DamagedLargeFonts,  // the last byte of their last piece changed
    LargeFontsShort,    // recorded as longer than the bytes stored
};

// More than three of the extraction's pieces, and no whole number of them;
// no two pieces alike, so that a piece written twice or out of order shows.
std::string LargeFonts() {
    Bytes bytes = Noise(3 * kExtractionPiece + 5);
    return std::string(bytes.begin(), bytes.end());
}

std::string FontsOf(Payload kind) {
    bool large = kind == Payload::LargeFonts || kind == Payload::DamagedLargeFonts || kind == Payload::LargeFontsShort;
    return large ? LargeFonts() : kPatchFonts;
}

void PutU32(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// The entry's uncompressed size, in its local and its central header, raised
// by one: the stored bytes then end before the recorded size, and minizip,
// which checks the CRC-32 only of an entry read to its recorded end, reports
// no error of its own.
void RecordLonger(std::string& bytes, const std::string& name, uint32_t size) {
    struct Header {
        const char* signature;
        size_t nameAt, sizeAt;
    } headers[] = {{"PK\x03\x04", 30, 22}, {"PK\x01\x02", 46, 24}};
    for (const Header& header : headers) {
        std::string signature(header.signature, 4);
        size_t at = bytes.find(signature);
        while (at != std::string::npos && bytes.compare(at + header.nameAt, name.size(), name) != 0)
            at = bytes.find(signature, at + 1);
        if (at == std::string::npos) throw std::runtime_error("no header of " + name + " in the test archive");
        PutU32(bytes, at + header.sizeAt, size + 1);
    }
}

std::string PayloadBytes(Payload kind, const GameFolder& game) {
    std::string standIn = ReadTextFile(ProgramFolder() + L"\\repacker-stand-in.exe");
    if (standIn == "(missing)") throw std::runtime_error("repacker-stand-in.exe beside the tests");
    CStringW path = game.Beside(L"payload.zip");
    switch (kind) {
    case Payload::NotAZip:
        return "this is not a ZIP archive";
    case Payload::Empty:
        return "";
    case Payload::RepackerNotAProgram:
        return ZipBytes(ShippedLayout("this is not a program"), path);
    case Payload::ClimbingOut: {
        // Last, so that every entry before it would have been written were names not checked first.
        std::vector<ArchiveEntry> entries = ShippedLayout(standIn);
        entries.push_back({"Brinefall_Data/../../escaped.txt", "written outside the game folder", kArchived});
        return ZipBytes(entries, path);
    }
    case Payload::CaseTwin: {
        // Windows would write it over the text before it: the patch would lose one of them.
        std::vector<ArchiveEntry> entries = ShippedLayout(standIn);
        entries.push_back({"Brinefall_Data/resources.assets_unpak/372_Common.xml", "a twin", kHiddenArchived});
        return ZipBytes(entries, path);
    }
    case Payload::DamagedText: {
        // The stored checksum no longer matches, which only the end of the entry's read reveals.
        std::string bytes = ZipBytes(ShippedLayout(standIn), path);
        bytes[bytes.find(kReplacementText)] ^= 1;
        return bytes;
    }
    case Payload::LargeFonts:
        break;
    case Payload::DamagedLargeFonts: {
        std::string fonts = FontsOf(kind), bytes = ZipBytes(ShippedLayout(standIn, fonts), path);
        bytes[bytes.find(fonts) + fonts.size() - 1] ^= 1;
        return bytes;
    }
    case Payload::LargeFontsShort: {
        std::string fonts = FontsOf(kind), bytes = ZipBytes(ShippedLayout(standIn, fonts), path);
        RecordLonger(bytes, "External/Fonts.assetbundle", uint32_t(fonts.size()));
        return bytes;
    }
    case Payload::Shipped:
        break;
    }
    return ZipBytes(ShippedLayout(standIn, FontsOf(kind)), path);
}

// The steps in the window's order, each stopping the installation unless it succeeds.
InstallResult InstallAsTheWindowDoes(Installation& installation, const std::string& payload,
                                     RecordedProgress& progress) {
    InstallResult result = installation.Prepare(payload.data(), DWORD(payload.size()));
    if (result != InstallResult::Succeeded) return result;
    result = installation.Extract(progress);
    if (result != InstallResult::Succeeded) return result;
    return installation.Complete(progress);
}

// What runs the installation, and what it saw, once the installation object is gone.
struct InstallationRun {
    InstallResult result;
    std::vector<std::string> progress;
    std::vector<int> percents;
};

InstallationRun RunInstallation(const std::string& payload, const wchar_t* repackerExit) {
    ::SetEnvironmentVariableW(kExitVariable, repackerExit);
    RecordedProgress progress;
    InstallResult result;
    {
        Installation installation;
        result = InstallAsTheWindowDoes(installation, payload, progress);
    }
    ::SetEnvironmentVariableW(kExitVariable, nullptr);
    return InstallationRun{result, progress.calls, progress.percents};
}

void RemoveMarker(const GameFolder& game) { ::DeleteFileW(game.Path(L"External\\Langs.enc")); }
void PutFolderWhereTheRepackerGoes(const GameFolder& game) {
    ::CreateDirectoryW(game.Path(L"Brinefall_Data\\Ostrak.exe"), nullptr);
}
void PutPlayersProgramWhereTheRepackerGoes(const GameFolder& game) {
    WriteTextFile(game.Path(L"Brinefall_Data\\Ostrak.exe"), "the player's own program");
    ::SetFileAttributesW(game.Path(L"Brinefall_Data\\Ostrak.exe"), FILE_ATTRIBUTE_READONLY);
}
// The game's folders carry attributes of their own, which the folder entries of the archive must not reset.
void MarkGameFoldersHidden(const GameFolder& game) {
    for (const wchar_t* folder : {L"External", L"Brinefall_Data"})
        ::SetFileAttributesW(game.Path(folder), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
}
void PutEarlierReplacementFolder(const GameFolder& game) {
    CStringW folder = game.Path(L"Brinefall_Data\\resources.assets_unpak");
    ::CreateDirectoryW(folder, nullptr);
    WriteTextFile(folder + L"\\372_common.xml", "a translator's work in progress");
}
// Every name the folder could be set aside under is taken by an earlier, interrupted installation.
void PutEarlierReplacementFolderWithEveryAsideTaken(const GameFolder& game) {
    PutEarlierReplacementFolder(game);
    CStringW aside = KeptOriginals::AsidePath(game.Path(L"Brinefall_Data\\resources.assets_unpak"));
    ::CreateDirectoryW(aside, nullptr);
    for (int number = 2; number <= 100; ++number) {
        CStringW numbered;
        numbered.Format(L"%s%d", aside.GetString(), number);
        ::CreateDirectoryW(numbered, nullptr);
    }
}

const int kNotStarted = -1;  // the extraction never started

const wchar_t kHeldFile[] = L"External\\Fonts.assetbundle";

TEST(InstallationTest, EveryStoppedInstallationLeavesTheGameFilesAsTheyWere) {
    struct Case {
        const char* what;
        void (*arrange)(const GameFolder&);  // or null
        Payload payload;
        const wchar_t* repackerExit;
        bool fontsHeldOpen;  // the game holds its font bundle open, sharing only reading
        InstallResult result;
        int entriesReached;  // kNotStarted: the extraction never started
    } cases[] = {
        {"not the game folder", RemoveMarker, Payload::Shipped, L"0", false, InstallResult::NotGameFolder,
         kNotStarted},
        {"an earlier replacement folder that cannot be set aside", PutEarlierReplacementFolderWithEveryAsideTaken,
         Payload::Shipped, L"0", false, InstallResult::ReplacementFolderInTheWay, kNotStarted},
        {"an archive that is not a ZIP", nullptr, Payload::NotAZip, L"0", false, InstallResult::ArchiveUnreadable,
         kNotStarted},
        {"an empty payload", nullptr, Payload::Empty, L"0", false, InstallResult::ArchiveUnreadable, kNotStarted},
        {"an entry climbing out of the game folder", nullptr, Payload::ClimbingOut, L"0", false,
         InstallResult::EntryNameRefused, kNotStarted},
        {"two entries whose names differ only in case", nullptr, Payload::CaseTwin, L"0", false,
         InstallResult::EntryNameRefused, kNotStarted},
        {"an entry failing its checksum", nullptr, Payload::DamagedText, L"0", false, InstallResult::EntryNotExtracted,
         5},
        // Found only once its earlier pieces are written over the game's fonts.
        {"an entry of several pieces failing its checksum in its last", nullptr, Payload::DamagedLargeFonts, L"0",
         false, InstallResult::EntryNotExtracted, 2},
        {"an entry ending short of its recorded size", nullptr, Payload::LargeFontsShort, L"0", false,
         InstallResult::EntryNotExtracted, 2},
        // No damaged patch: the game holds the file.
        {"a game file held open", nullptr, Payload::Shipped, L"0", true, InstallResult::FileInUse, 2},
        {"a folder where the repacker goes", PutFolderWhereTheRepackerGoes, Payload::Shipped, L"0", false,
         InstallResult::EntryNotExtracted, 6},
        {"a repacker that cannot start", nullptr, Payload::RepackerNotAProgram, L"0", false,
         InstallResult::RepackerNotStarted, kShippedEntries},
        {"a failed pack", nullptr, Payload::Shipped, L"1", false, InstallResult::RepackFailed, kShippedEntries},
        {"a failed pack with an earlier replacement folder", PutEarlierReplacementFolder, Payload::Shipped, L"1", false,
         InstallResult::RepackFailed, kShippedEntries},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        if (c.arrange) c.arrange(game);
        std::string payload = PayloadBytes(c.payload, game);
        Snapshot before = game.Files();

        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.fontsHeldOpen) {
            held = ::CreateFileW(game.Path(kHeldFile), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        InstallationRun run = RunInstallation(payload, c.repackerExit);
        if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);

        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.progress, ProgressUpTo(kShippedEntries, c.entriesReached));
        // No archive file, and nothing outside the game folder.
        EXPECT_EQ(game.Files(), before);
        EXPECT_FALSE(Exists(game.Beside(L"escaped.txt")));
    }
}

// The repacker's account of a failed pack reaches the installation through
// its output pipe: the line that says why, without its result line.
TEST(InstallationTest, AFailedPackBringsTheRepackersReasonAlong) {
    GameFolder game;
    std::string payload = PayloadBytes(Payload::Shipped, game);
    ::SetEnvironmentVariableW(kExitVariable, L"1");
    RecordedProgress progress;
    Installation installation;
    InstallResult result = InstallAsTheWindowDoes(installation, payload, progress);
    ::SetEnvironmentVariableW(kExitVariable, nullptr);
    EXPECT_EQ(result, InstallResult::RepackFailed);
    ASSERT_EQ(installation.Detail().repackerLines.size(), 1u);
    EXPECT_EQ(Narrow(installation.Detail().repackerLines[0]),
              "resources.assets: the asset file .\\Brinefall_Data\\resources.assets: the stand-in was told to fail");
}

TEST(InstallationTest, ASuccessReplacesTheFontsHasTheAssetsRebuiltAndLeavesNothingOfItsOwn) {
    struct Case {
        const char* what;
        void (*arrange)(const GameFolder&);
        Payload payload;
    } cases[] = {
        {"a game folder as shipped", nullptr, Payload::Shipped},
        {"an earlier replacement folder, back as it was afterwards", PutEarlierReplacementFolder, Payload::Shipped},
        {"game folders with attributes of their own, kept", MarkGameFoldersHidden, Payload::Shipped},
        {"fonts of several extraction pieces, byte for byte", nullptr, Payload::LargeFonts},
        {"a program of the player's where the repacker goes, back afterwards", PutPlayersProgramWhereTheRepackerGoes,
         Payload::Shipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        if (c.arrange) c.arrange(game);
        std::string payload = PayloadBytes(c.payload, game);
        Snapshot expected = game.Files();
        expected["External\\Fonts.assetbundle"] = "0x20 " + Described(FontsOf(c.payload));
        std::string& assets = expected["Brinefall_Data\\resources.assets"];
        assets = assets.substr(0, assets.find(' ') + 1) + "rebuilt";

        InstallationRun run = RunInstallation(payload, L"0");

        EXPECT_EQ(run.result, InstallResult::Succeeded);
        EXPECT_EQ(run.progress, ProgressUpTo(kShippedEntries, kShippedEntries));
        EXPECT_EQ(game.Files(), expected);
    }
}

// What stops an installation before it writes anything, told apart: a marker
// that the game holds (sharing reading, which is no obstacle; sharing
// nothing, which is a file in use the player can close), and a game folder
// where the lock cannot be made (a folder in its place refuses it as a
// read-only or protected folder does), which is no other installation.
TEST(InstallationTest, TheCauseOfARefusalBeforeTheExtractionIsTold) {
    struct Case {
        const char* what;
        DWORD markerSharing;  // the game holds the marker open, sharing this; or not at all
        bool held;
        bool folderAtTheLock;
        InstallResult result;
        const wchar_t* file;  // the detail's
    } cases[] = {
        {"the marker held, sharing reading", FILE_SHARE_READ, true, false, InstallResult::Succeeded, L""},
        {"the marker held, sharing nothing", 0, true, false, InstallResult::FileInUse, L".\\External\\Langs.enc"},
        {"no lock can be made in the folder", 0, false, true, InstallResult::FolderNotWritable, L".\\Qimbal.lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        std::string payload = PayloadBytes(Payload::Shipped, game);
        if (c.folderAtTheLock) ::CreateDirectoryW(game.Path(L"Qimbal.lock"), nullptr);
        Snapshot before = game.Files();
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.held) {
            held = ::CreateFileW(game.Path(L"External\\Langs.enc"), GENERIC_READ, c.markerSharing, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        Installation installation;
        InstallResult result = installation.Prepare(payload.data(), DWORD(payload.size()));
        if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Narrow(installation.Detail().file), Narrow(c.file));
        if (result != InstallResult::Succeeded) EXPECT_EQ(game.Files(), before);
    }
}

// A run ended before its clean-up (before the repacker started, or while it
// was suspended) left the repacker's file, hidden, as every installer hides
// it; a player's program under that name is no such file (the success table
// above keeps one). The next successful run leaves neither a repacker of its
// own nor the leftover.
TEST(InstallationTest, ARepackerAnEndedRunLeftIsGoneAfterTheNextRun) {
    GameFolder game;
    std::string payload = PayloadBytes(Payload::Shipped, game);
    std::string standIn = ReadTextFile(ProgramFolder() + L"\\repacker-stand-in.exe");
    CStringW repacker = game.Path(L"Brinefall_Data\\Ostrak.exe");
    WriteTextFile(repacker, standIn);
    ::SetFileAttributesW(repacker, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(RunInstallation(payload, L"0").result, InstallResult::Succeeded);
    EXPECT_FALSE(Exists(repacker));
    EXPECT_FALSE(Exists(KeptOriginals::AsidePath(repacker)));
}

// Runs ended after their extraction (each leaving its hidden replacement
// folder, the next one setting it aside) left this patch's replacement
// folders: the last, and one set aside by the run after it. A successful run
// removes both; a translator's folder set aside under the next name stays,
// and so does the hidden folder of another patch.
TEST(InstallationTest, ASuccessRemovesTheReplacementFoldersThatEndedRunsLeft) {
    GameFolder game;
    std::string payload = PayloadBytes(Payload::Shipped, game);
    const CStringW folder = game.Path(L"Brinefall_Data\\resources.assets_unpak");
    struct Left {
        CStringW path;
        const char* text;
        bool hidden;
        bool gone;
    } left[] = {
        {folder, kReplacementText, true, true},
        {folder + L".qimbal-kept", kReplacementText, true, true},
        {folder + L".qimbal-kept2", "a translator's work", false, false},
        {folder + L".qimbal-kept3", "another patch's text", true, false},
    };
    for (const Left& l : left) {
        ASSERT_TRUE(::CreateDirectoryW(l.path, nullptr));
        WriteTextFile(l.path + L"\\372_common.xml", l.text);
        if (!l.hidden) continue;
        ::SetFileAttributesW(l.path + L"\\372_common.xml", kHiddenArchived);
        ::SetFileAttributesW(l.path, kHiddenFolder);
    }
    EXPECT_EQ(RunInstallation(payload, L"0").result, InstallResult::Succeeded);
    for (const Left& l : left) {
        SCOPED_TRACE(Narrow(l.path));
        EXPECT_EQ(Exists(l.path), !l.gone);
    }
}

// The repacker fails and gives a full disk, or a file another program holds,
// as its cause (a bundle's rebuild takes room that no estimate beforehand
// covers): the result is the one the extraction gives for that cause, which
// the window lets the player try again after, not a failed pack; the room
// told is what was free before the installation, with no figure for the
// room needed where the estimate is no larger.
TEST(InstallationTest, ARepackersCauseOfRoomOrAHeldFileIsToldAsSuch) {
    const struct {
        const char* what;
        const wchar_t* error;
        InstallResult result;
    } cases[] = {
        {"a full disk", L"112", InstallResult::NoRoom},
        {"a held file", L"32", InstallResult::FileInUse},
        {"another cause", L"5", InstallResult::RepackFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        std::string payload = PayloadBytes(Payload::Shipped, game);
        Snapshot before = game.Files();
        ::SetEnvironmentVariableW(L"QIMBAL_STAND_IN_ERROR", c.error);
        ::SetEnvironmentVariableW(kExitVariable, L"1");
        RecordedProgress progress;
        InstallResult result;
        FailureDetail detail;
        {
            Installation installation;
            result = InstallAsTheWindowDoes(installation, payload, progress);
            detail = installation.Detail();
        }
        ::SetEnvironmentVariableW(kExitVariable, nullptr);
        ::SetEnvironmentVariableW(L"QIMBAL_STAND_IN_ERROR", nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(CanBeRetried(result), c.result != InstallResult::RepackFailed);
        if (result == InstallResult::NoRoom) {
            EXPECT_EQ(detail.roomNeeded, 0u);
            EXPECT_GT(detail.roomAvailable, 0u);
            EXPECT_NE(WhyAndWhatToDo(result, detail).Find(L"时磁盘已满"), -1);
        }
        EXPECT_EQ(game.Files(), before);
    }
}

// A second installation in the same game folder, of whatever title, finds the
// folder's lock held and changes nothing; the lock goes with its holder and
// leaves no file behind.
TEST(InstallationTest, AnotherInstallationHoldingTheFoldersLockChangesNothing) {
    GameFolder game;
    std::string payload = PayloadBytes(Payload::Shipped, game);
    Snapshot before = game.Files();
    {
        InstallationLock first;
        ASSERT_TRUE(first.Take());
        EXPECT_TRUE(InstallationLock::IsHeld());
        InstallationRun second = RunInstallation(payload, L"0");
        EXPECT_EQ(second.result, InstallResult::AnotherInstallationRuns);
        EXPECT_EQ(second.progress, ProgressUpTo(kShippedEntries, kNotStarted));
        EXPECT_TRUE(InstallationLock::IsHeld()) << "the refused installation let go of a lock it never had";
    }
    EXPECT_FALSE(InstallationLock::IsHeld());
    EXPECT_EQ(game.Files(), before);
}

// The archive is read where the program holds it: no archive file is
// written, so a folder under the name the archive file once had is nothing
// in the way, and nothing is left beside the game files.
TEST(InstallationTest, NoArchiveFileIsWrittenAndTheRepackersProgressIsPassedOn) {
    GameFolder game;
    ::CreateDirectoryW(game.Path(L"_cn_dat.bin"), nullptr);
    std::string payload = PayloadBytes(Payload::Shipped, game);
    InstallationRun run = RunInstallation(payload, L"0");
    EXPECT_EQ(run.result, InstallResult::Succeeded);
    EXPECT_TRUE(Attributes(game.Path(L"_cn_dat.bin")) & FILE_ATTRIBUTE_DIRECTORY);
    // The stand-in prints the progress texts of a rebuild of four objects at
    // once; what arrives together moves the bar to the last of them.
    ASSERT_FALSE(run.percents.empty());
    EXPECT_EQ(run.percents.back(), 100);
    for (size_t i = 1; i < run.percents.size(); ++i) EXPECT_GT(run.percents[i], run.percents[i - 1]);
}

// While the extracted repacker is held, nobody can change it, put another
// file in its place or take it away; reading it stays possible.
TEST(InstallationTest, TheExtractedRepackerCannotBeSwappedBeforeItStarts) {
    GameFolder game;
    std::string payload = PayloadBytes(Payload::Shipped, game);
    CStringW repacker = game.Path(L"Brinefall_Data\\Ostrak.exe"), other = game.Beside(L"other.exe");
    WriteTextFile(other, "another program");
    RecordedProgress progress;
    Installation installation;
    ASSERT_EQ(installation.Prepare(payload.data(), DWORD(payload.size())), InstallResult::Succeeded);
    ASSERT_EQ(installation.Extract(progress), InstallResult::Succeeded);

    HANDLE writer = ::CreateFileW(repacker, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "opened for writing";
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
    EXPECT_FALSE(::MoveFileExW(other, repacker, MOVEFILE_REPLACE_EXISTING)) << "replaced";
    EXPECT_FALSE(::MoveFileExW(repacker, game.Beside(L"moved.exe"), 0)) << "moved away";
    EXPECT_FALSE(::DeleteFileW(repacker)) << "deleted";
    HANDLE reader = ::CreateFileW(repacker, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "not readable";
    if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);

    EXPECT_EQ(installation.Complete(progress), InstallResult::Succeeded);
    EXPECT_EQ(ReadTextFile(game.Path(L"Brinefall_Data\\resources.assets")), "rebuilt");
}

// A run ended while it wrote a file (the power failed, the player ended it)
// left the file's new content under its temporary name beside it: part of it,
// with the original still in place; or all of it, with the original already
// aside and the target's name free. The next installation takes neither for
// an original. A failed one puts the game's own file back; a successful one
// puts the patch's in place; and no leftover stays either way.
TEST(InstallationTest, ARunEndedWhileItWroteAFileLeavesNothingTheNextOneTakesForAnOriginal) {
    const CStringW fonts = L"External\\Fonts.assetbundle";
    struct Case {
        const char* what;
        bool originalAside;   // the original already aside under its kept name, the target free
        const char* leftover; // under the temporary name
        Payload payload;
        InstallResult result;
        const char* fontsAfter;
    } cases[] = {
        {"ended while writing, then a failed run", false, "the patch's fo", Payload::DamagedText,
         InstallResult::EntryNotExtracted, "the game's fonts"},
        {"ended while writing, then a successful run", false, "the patch's fo", Payload::Shipped,
         InstallResult::Succeeded, kPatchFonts},
        {"ended before the move, then a failed run", true, kPatchFonts, Payload::DamagedText,
         InstallResult::EntryNotExtracted, "the game's fonts"},
        {"ended before the move, then a successful run", true, kPatchFonts, Payload::Shipped, InstallResult::Succeeded,
         kPatchFonts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder game;
        std::string payload = PayloadBytes(c.payload, game);
        CStringW target = game.Path(fonts);
        Snapshot expected = game.Files();
        if (c.payload == Payload::Shipped) {
            expected["External\\Fonts.assetbundle"] = "0x20 " + std::string(c.fontsAfter);
            std::string& assets = expected["Brinefall_Data\\resources.assets"];
            assets = assets.substr(0, assets.find(' ') + 1) + "rebuilt";
        }
        if (c.originalAside) {
            ASSERT_TRUE(::MoveFileExW(target, KeptOriginals::AsidePath(target), 0));
            ::SetFileAttributesW(KeptOriginals::AsidePath(target), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
        }
        WriteTextFile(KeptOriginals::WritingPath(target), c.leftover);

        InstallationRun run = RunInstallation(payload, L"0");
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(ReadTextFile(target), c.fontsAfter);
        EXPECT_EQ(game.Files(), expected);
    }
}

// What the extraction reports as it reaches an entry, and then a file error
// raised there, as a full disk raises it from a write; before it, the game
// takes hold of the patch's font bundle, now in place.
class FileErrorAtEntry : public RecordedProgress {
public:
    FileErrorAtEntry(int entry, const CStringW& toHold) : m_entry(entry), m_toHold(toHold) {}
    ~FileErrorAtEntry() override {
        if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    }
    void EntryReached(int position) override {
        RecordedProgress::EntryReached(position);
        if (position != m_entry) return;
        held = ::CreateFileW(m_toHold, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        throw new CFileException(CFileException::diskFull, ERROR_DISK_FULL);
    }
    HANDLE held = INVALID_HANDLE_VALUE;

private:
    int m_entry;
    CStringW m_toHold;
};

// A file error ends the extraction; undoing it, the font bundle cannot go
// back while the game holds it, even after some attempts. It is named, with
// where its original stays; the error is told as a full disk with the room
// the installation needs; every other file is as it was.
TEST(InstallationTest, AFileErrorNamesWhatCouldNotBePutBackAndTheRoomNeeded) {
    GameFolder game;
    std::string payload = PayloadBytes(Payload::Shipped, game);
    CStringW fonts = game.Path(L"External\\Fonts.assetbundle");
    FileErrorAtEntry progress(5, fonts);  // the first text table, after the fonts
    Installation installation;
    ASSERT_EQ(installation.Prepare(payload.data(), DWORD(payload.size())), InstallResult::Succeeded);
    InstallResult explained = InstallResult::Succeeded;
    try {
        installation.Extract(progress);
        ADD_FAILURE() << "no file error";
    } catch (CFileException* e) {
        explained = installation.ExplainFileError(*e);
        e->Delete();
    }
    ASSERT_NE(progress.held, INVALID_HANDLE_VALUE);
    DWORD started = ::GetTickCount();
    std::vector<CStringW> notBack = installation.RollBack();
    EXPECT_GE(::GetTickCount() - started, DWORD(kRetryAttempts - 1) * kRetryIntervalMs) << "the put-back was not retried";
    EXPECT_EQ(explained, InstallResult::NoRoom);
    EXPECT_GT(installation.Detail().roomNeeded, ULONGLONG(payload.size()) / 2);
    ASSERT_EQ(notBack.size(), 1u);
    EXPECT_EQ(Narrow(notBack[0]), ".\\External\\Fonts.assetbundle");
    CStringW original = installation.KeptOriginalOf(notBack[0]);
    EXPECT_EQ(Narrow(original), ".\\External\\Fonts.assetbundle.qimbal-kept");
    EXPECT_EQ(ReadTextFile(game.Path(L"External\\Fonts.assetbundle.qimbal-kept")), "the game's fonts");
    EXPECT_EQ(ReadTextFile(fonts), kPatchFonts);
    EXPECT_FALSE(Exists(game.Path(L"Brinefall_Data\\resources.assets_unpak")));
    EXPECT_FALSE(Exists(game.Path(L"Brinefall_Data\\Ostrak.exe")));
}

// A scanner holds a file of the installation's own replacement folder after
// the repack, longer than the clean-up waits: the folder stays, so the
// translator's folder that stood there cannot go back. The installation
// succeeds all the same and says where that folder is.
TEST(InstallationTest, AFolderThatCannotGoBackAfterASuccessIsNamed) {
    GameFolder game;
    PutEarlierReplacementFolder(game);
    std::string payload = PayloadBytes(Payload::Shipped, game);
    RecordedProgress progress;
    Installation installation;
    ASSERT_EQ(installation.Prepare(payload.data(), DWORD(payload.size())), InstallResult::Succeeded);
    ASSERT_EQ(installation.Extract(progress), InstallResult::Succeeded);
    HANDLE held = ::CreateFileW(game.Path(L"Brinefall_Data\\resources.assets_unpak\\372_common.xml"), GENERIC_READ,
                                FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DWORD started = ::GetTickCount();
    EXPECT_EQ(installation.Complete(progress), InstallResult::Succeeded);
    EXPECT_GE(::GetTickCount() - started, DWORD(kRetryAttempts - 1) * kRetryIntervalMs) << "the deletion was not retried";
    ::CloseHandle(held);
    ASSERT_EQ(installation.FoldersNotPutBack().size(), 1u);
    EXPECT_EQ(Narrow(installation.FoldersNotPutBack()[0].aside), ".\\Brinefall_Data\\resources.assets_unpak.qimbal-kept");
    EXPECT_EQ(ReadTextFile(game.Path(L"Brinefall_Data\\resources.assets_unpak.qimbal-kept\\372_common.xml")),
              "a translator's work in progress");
}

// ---- A described patch: three asset files, a plain file, the description ----

const char kDescription[] =
    "[patch]\ntitle = Ludum Thirty\nversion = 1.2\nmarker = Ld30_Data/mainData\n"
    "[rebuild]\nLd30_Data/mainData\nLd30_Data/sharedassets0.assets\nLd30_Data/level1\n";
const wchar_t* const kAssetFiles[] = {L"Ld30_Data\\mainData", L"Ld30_Data\\sharedassets0.assets", L"Ld30_Data\\level1"};
const wchar_t kFailAtVariable[] = L"QIMBAL_STAND_IN_FAIL_AT";

void PutLd30Game(const GameFolder& game) {
    ::CreateDirectoryW(game.Path(L"Ld30_Data"), nullptr);
    ::CreateDirectoryW(game.Path(L"Ld30_Data\\StreamingAssets"), nullptr);
    for (const wchar_t* file : kAssetFiles) WriteTextFile(game.Path(file), "the game's own assets");
    WriteTextFile(game.Path(L"Ld30_Data\\StreamingAssets\\intro.txt"), "the game's intro");
}

std::string DescribedPayload(const GameFolder& game, const std::string& description = kDescription,
                             const std::vector<ArchiveEntry>& more = {}) {
    std::string standIn = ReadTextFile(ProgramFolder() + L"\\repacker-stand-in.exe");
    std::vector<ArchiveEntry> entries = {{"patch.ini", description, kHiddenArchived},
                     {"Ld30_Data/", "", kFolder},
                     {"Ld30_Data/StreamingAssets/", "", kFolder},
                     {"Ld30_Data/StreamingAssets/intro.txt", "the patch's intro", kArchived},
                     {"Ld30_Data/level1_unpak/", "", kHiddenFolder},
                     {"Ld30_Data/level1_unpak/1_tex.dds", "a texture", kHiddenArchived},
                     {"Ld30_Data/mainData_unpak/", "", kHiddenFolder},
                     {"Ld30_Data/mainData_unpak/2_texts.xml", "texts", kHiddenArchived},
                     {"Ld30_Data/sharedassets0.assets_unpak/", "", kHiddenFolder},
                     {"Ld30_Data/sharedassets0.assets_unpak/3_font.font", "a font", kHiddenArchived},
                     {"Ld30_Data/Ostrak.exe", standIn, kHiddenArchived}};
    entries.insert(entries.end(), more.begin(), more.end());
    return ZipBytes(entries, game.Beside(L"described.zip"));
}

// The stand-in keeps backups as the repacker does and fails the file numbered failAt (0: none).
InstallationRun RunDescribed(const std::string& payload, const wchar_t* failAt) {
    ::SetEnvironmentVariableW(kFailAtVariable, failAt);
    RecordedProgress progress;
    InstallResult result;
    {
        Installation installation(PlanOfPayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
        result = InstallAsTheWindowDoes(installation, payload, progress);
    }
    ::SetEnvironmentVariableW(kFailAtVariable, nullptr);
    return InstallationRun{result, progress.calls, progress.percents};
}

TEST(DescribedInstallationTest, ThePlanIsTheDescriptions) {
    GameFolder game;
    std::string payload = DescribedPayload(game);
    PatchPlan plan = PlanOfPayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
    EXPECT_TRUE(plan.described);
    EXPECT_FALSE(plan.damaged);
    EXPECT_TRUE(plan.title == L"Ludum Thirty");
    EXPECT_TRUE(plan.version == L"1.2");
    EXPECT_TRUE(plan.marker == L".\\Ld30_Data\\mainData");
    ASSERT_EQ(plan.assetFiles.size(), 3u);
    EXPECT_TRUE(plan.assetFiles[2] == L".\\Ld30_Data\\level1");
    EXPECT_TRUE(plan.repacker == L".\\Ld30_Data\\Ostrak.exe");
    std::string shipped = PayloadBytes(Payload::Shipped, game);
    PatchPlan builtIn = PlanOfPayload(reinterpret_cast<const uint8_t*>(shipped.data()), shipped.size());
    EXPECT_FALSE(builtIn.described);
    EXPECT_TRUE(builtIn.marker == L".\\External\\Langs.enc");
}

// Every asset file rebuilt, the plain file replaced, the description never
// extracted, the bar through every file's share; then, over that
// installation, the same again changes nothing.
TEST(DescribedInstallationTest, InstallsEveryFileAndInstallsAgainTheSame) {
    GameFolder game;
    PutLd30Game(game);
    std::string payload = DescribedPayload(game);
    InstallationRun run = RunDescribed(payload, L"0");
    ASSERT_EQ(run.result, InstallResult::Succeeded);
    EXPECT_EQ(run.progress, ProgressUpTo(11, 11));
    ASSERT_FALSE(run.percents.empty());
    EXPECT_EQ(run.percents.back(), 100);
    for (const wchar_t* file : kAssetFiles) {
        EXPECT_EQ(ReadTextFile(game.Path(file)), "rebuilt from the game's own assets");
        EXPECT_EQ(ReadTextFile(game.Path(file) + L"_bak"), "the game's own assets");
        EXPECT_FALSE(Exists(game.Path(file) + L"_unpak"));
    }
    EXPECT_EQ(ReadTextFile(game.Path(L"Ld30_Data\\StreamingAssets\\intro.txt")), "the patch's intro");
    EXPECT_EQ(Attributes(game.Path(L"Ld30_Data\\StreamingAssets\\intro.txt")), kArchived);
    EXPECT_FALSE(Exists(game.Path(L"patch.ini")));
    EXPECT_FALSE(Exists(game.Path(L"Ld30_Data\\Ostrak.exe")));
    Snapshot installed = game.Files();
    EXPECT_EQ(RunDescribed(payload, L"0").result, InstallResult::Succeeded);
    EXPECT_EQ(game.Files(), installed);
}

// The first, a middle and the last asset file failing, on a first
// installation and over an earlier one: the installation fails, and every
// game file and backup is as it was (an asset file rebuilt again from its
// unchanged backup reads the same).
TEST(DescribedInstallationTest, AnyFileFailingLeavesEveryFileAndBackupAsItWas) {
    for (bool reinstall : {false, true})
        for (const wchar_t* failAt : {L"1", L"2", L"3"}) {
            GameFolder game;
            PutLd30Game(game);
            std::string payload = DescribedPayload(game);
            if (reinstall) ASSERT_EQ(RunDescribed(payload, L"0").result, InstallResult::Succeeded);
            Snapshot before = game.Files();
            InstallationRun run = RunDescribed(payload, failAt);
            EXPECT_EQ(run.result, InstallResult::RepackFailed) << (reinstall ? "reinstall" : "first") << ", file "
                                                               << Narrow(failAt);
            EXPECT_EQ(game.Files(), before) << (reinstall ? "reinstall" : "first") << ", file " << Narrow(failAt);
        }
}

// The game updated the first asset file since the last installation; this
// run takes the update in as that file's backup and then fails at the last
// file: the updated file comes back, and so does the older backup.
TEST(DescribedInstallationTest, AGameUpdateTakenInByAFailedRunLeavesTheOlderBackup) {
    GameFolder game;
    PutLd30Game(game);
    std::string payload = DescribedPayload(game);
    ASSERT_EQ(RunDescribed(payload, L"0").result, InstallResult::Succeeded);
    WriteTextFile(game.Path(kAssetFiles[0]), "the game's updated assets");
    Snapshot before = game.Files();
    EXPECT_EQ(RunDescribed(payload, L"3").result, InstallResult::RepackFailed);
    EXPECT_EQ(game.Files(), before);
    // Without a failure the update is the backup, and no second name of the older one stays.
    EXPECT_EQ(RunDescribed(payload, L"0").result, InstallResult::Succeeded);
    EXPECT_EQ(ReadTextFile(game.Path(kAssetFiles[0]) + L"_bak"), "the game's updated assets");
    EXPECT_FALSE(Exists(game.Path(kAssetFiles[0]) + L"_bak.qimbal-link"));
}

// Names beside a backup that this run did not make: a file of the player's
// under the names the installer's two ways of putting back use, and a second
// name of the backup that a run ended before its clean-up left. A run, failed
// or successful, deletes neither file of the player's; a successful one lets go
// of the leftover second name, which is the backup itself under one more name.
TEST(DescribedInstallationTest, NoNameBesideABackupIsDeletedThatTheRunDidNotMake) {
    for (const wchar_t* failAt : {L"3", L"0"}) {
        SCOPED_TRACE(Narrow(failAt));
        GameFolder game;
        PutLd30Game(game);
        std::string payload = DescribedPayload(game);
        ASSERT_EQ(RunDescribed(payload, L"0").result, InstallResult::Succeeded);
        CStringW backup = game.Path(kAssetFiles[2]) + L"_bak";
        WriteTextFile(backup + L".qimbal-kept", "the player's own file");
        WriteTextFile(backup + L".qimbal-link", "another file of the player's");
        ASSERT_TRUE(::CreateHardLinkW(backup + L".qimbal-link2", backup, nullptr));
        Snapshot before = game.Files();
        InstallationRun run = RunDescribed(payload, failAt);
        EXPECT_EQ(run.result, *failAt == L'0' ? InstallResult::Succeeded : InstallResult::RepackFailed);
        EXPECT_EQ(ReadTextFile(backup + L".qimbal-kept"), "the player's own file");
        EXPECT_EQ(ReadTextFile(backup + L".qimbal-link"), "another file of the player's");
        if (*failAt == L'0') {
            EXPECT_FALSE(Exists(backup + L".qimbal-link2"));
            EXPECT_FALSE(Exists(backup + L".qimbal-link3"));
        } else {
            EXPECT_EQ(game.Files(), before);
        }
    }
}

// A payload carrying a file that the repacker or the installer keeps beside a
// game file (a data folder copied into the patch brings the hidden backup
// along) is a damaged one: refused before anything is written, the player's
// backup, the only original, as it was.
TEST(DescribedInstallationTest, APayloadCarryingAKeptNameWritesNothing) {
    const struct {
        const char* name;
    } cases[] = {{"Ld30_Data/level1_bak"}, {"Ld30_Data/mainData_packed"}, {"Ld30_Data/level1_bak.qimbal-link"},
                 {"Ld30_Data/StreamingAssets/intro.txt.qimbal-kept"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder game;
        PutLd30Game(game);
        std::string payload = DescribedPayload(game, kDescription, {{c.name, "a copy", kHiddenArchived}});
        ASSERT_EQ(RunDescribed(DescribedPayload(game), L"0").result, InstallResult::Succeeded);
        ::DeleteFileW(game.Beside(L"described.zip"));
        Snapshot before = game.Files();
        EXPECT_EQ(RunDescribed(payload, L"0").result, InstallResult::EntryNameRefused);
        EXPECT_EQ(game.Files(), before);
    }
}

// A description that is not what qimbal-pack writes: refused before
// anything is written, even the lock.
TEST(DescribedInstallationTest, ADamagedDescriptionWritesNothing) {
    GameFolder game;
    PutLd30Game(game);
    const std::string damaged[] = {
        std::string(kDescription) + "; a comment qimbal-pack never writes\n",
        "[patch]\ntitle = Ludum Thirty\nversion = 1.2\nmarker = ../mainData\n[rebuild]\nLd30_Data/mainData\n",
        "[patch]\ntitle = Ludum Thirty\n",
    };
    Snapshot before = game.Files();
    for (const std::string& description : damaged) {
        std::string payload = DescribedPayload(game, description);
        PatchPlan plan = PlanOfPayload(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        EXPECT_TRUE(plan.damaged) << description;
        EXPECT_EQ(RunDescribed(payload, L"0").result, InstallResult::DescriptionDamaged) << description;
        ::DeleteFileW(game.Beside(L"described.zip"));
        EXPECT_EQ(game.Files(), before) << description;
    }
}
}  // namespace
