// The driver: path derivation, the backup made once and kept hidden, the
// rebuild that replaces the asset file only once complete, a game update
// taken as the new original, batches, and the unpack placeholder.
#include "FileNameLock.h"
#include "FileStamp.h"
#include "PackRecord.h"
#include "PackerRun.h"

#include <chrono>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

namespace {

std::string Done(const std::string& name) { return Expected(kDone) + name + kLineEnd; }
std::string Failed(const std::string& name) { return Expected(kFailed) + name + kLineEnd; }

// The rebuilt file that a pack of the sample with its replacements must give.
Bytes SampleRebuilt() {
    RebuildResult run = Rebuild(SampleAssetFile().bytes, SampleReplacements());
    EXPECT_EQ(run.result, 0);
    return run.output;
}

// ---- Path derivation ----

struct PathCase {
    std::string argument;
    std::string fileName;
    std::string folder;
    std::string unpakFolder;
    std::string backupPath;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c) { return out << c.argument; }

class PathDerivation : public testing::TestWithParam<PathCase> {};

// A pack of a file that is not there derives every path and touches nothing.
TEST_P(PathDerivation, KeepsTheArgumentsOwnFolderPart) {
    const PathCase& c = GetParam();
    TempFolder root;
    CurrentFolderGuard current(root.Path());
    PackerRun run = RunPacker({"-in", c.argument});

    const CAssetPacker& p = *run.packer;
    EXPECT_EQ(std::string(p.FileName()), c.fileName);
    EXPECT_EQ(std::string(p.FileTitle()), c.fileName);
    EXPECT_EQ(std::string(p.Folder()), c.folder);
    EXPECT_EQ(std::string(p.UnpakFolder()), c.unpakFolder);
    EXPECT_EQ(std::string(p.BackupPath()), c.backupPath);
    EXPECT_EQ(run.console, Failed(c.fileName));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(PathExists(root.File(c.backupPath)));
    EXPECT_FALSE(PathExists(root.File(c.argument + "_new")));
}

#ifdef _WIN32
const PathCase kPaths[] = {
    {".\\Brinefall_Data\\resources.assets", "resources.assets", ".\\Brinefall_Data\\",
     ".\\Brinefall_Data\\resources.assets_unpak\\", ".\\Brinefall_Data\\resources.assets_bak"},
    {"resources.assets", "resources.assets", "", "resources.assets_unpak\\", "resources.assets_bak"},
    {"./Brinefall_Data/resources.assets", "resources.assets", "./Brinefall_Data/",
     "./Brinefall_Data/resources.assets_unpak\\", "./Brinefall_Data/resources.assets_bak"},
    {"a\\.\\b\\..\\c.assets", "c.assets", "a\\.\\b\\..\\", "a\\.\\b\\..\\c.assets_unpak\\", "a\\.\\b\\..\\c.assets_bak"},
    {"noext", "noext", "", "noext_unpak\\", "noext_bak"},
};
#else
const PathCase kPaths[] = {
    {"./Brinefall_Data/resources.assets", "resources.assets", "./Brinefall_Data/",
     "./Brinefall_Data/resources.assets_unpak/", "./Brinefall_Data/resources.assets_bak"},
    {"resources.assets", "resources.assets", "", "resources.assets_unpak/", "resources.assets_bak"},
    {"a/./b/../c.assets", "c.assets", "a/./b/../", "a/./b/../c.assets_unpak/", "a/./b/../c.assets_bak"},
    {"dir//x.y", "x.y", "dir//", "dir//x.y_unpak/", "dir//x.y_bak"},
    {"noext", "noext", "", "noext_unpak/", "noext_bak"},
};
#endif

INSTANTIATE_TEST_SUITE_P(Table, PathDerivation, testing::ValuesIn(kPaths));

// ---- Packing: the backup, made once ----

TEST(Pack, FirstRunMakesTheHiddenBackupAndRebuilds) {
    const Bytes original = SampleAssetFile().bytes;
    GameFolder game(original, SampleReplacements());
    PackerRun run = RunPacker({"-in", game.Argument()});

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(WithoutProgress(run.console), Done("resources.assets"));
    EXPECT_EQ(ProgressFigures(run.console).back(), "100");
    EXPECT_TRUE(ReadFileBytes(game.Backup()) == original);
    ExpectOnlyHidden(game.Backup());
    const Bytes asset = ReadFileBytes(game.Asset());
    EXPECT_TRUE(asset == SampleRebuilt());
    // The replacement folder beside the argument was the one used.
    const BuiltFile sample = SampleAssetFile();
    EXPECT_EQ(ObjectBytes(asset, sample.dataOffset, ReadEntry(asset, sample.tableOffset, 4)), ToBytes("whole"));
    EXPECT_FALSE(IsHidden(game.Asset()));
}

TEST(Pack, LaterRunsStartAgainFromTheUntouchedBackup) {
    const Bytes original = SampleAssetFile().bytes;
    GameFolder game(original, SampleReplacements());
    RunPacker({"-in", game.Argument()});
    const Bytes first = ReadFileBytes(game.Asset());

    PackerRun second = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == first) << "replacements are not applied on top of a patched file";
    EXPECT_TRUE(ReadFileBytes(game.Backup()) == original);

    WriteFileText(game.Asset(), "whatever the game left there");
    PackerRun third = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(WithoutProgress(third.console), Done("resources.assets"));
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == first);
    EXPECT_TRUE(ReadFileBytes(game.Backup()) == original);
}

struct LostAttributeCase {
    std::string name;
    unsigned long attributes;  // what the backup carries before the next pack
};

std::ostream& operator<<(std::ostream& out, const LostAttributeCase& c) { return out << c.name; }

class BackupAttributes : public testing::TestWithParam<LostAttributeCase> {};

// Every pack sets the backup's attributes to hidden alone, replacing the rest;
// a read-only backup is thereby writable again, as its open needs.
TEST_P(BackupAttributes, AreHiddenAloneAfterEveryPack) {
#ifndef _WIN32
    GTEST_SKIP() << "Linux files carry no hidden attribute";
#endif
    GameFolder game(SampleAssetFile().bytes, SampleReplacements());
    RunPacker({"-in", game.Argument()});
    const Bytes first = ReadFileBytes(game.Asset());
    SetAttributes(game.Backup(), GetParam().attributes);
    ASSERT_EQ(IsHidden(game.Backup()), (GetParam().attributes & FILE_ATTRIBUTE_HIDDEN) != 0) << "the change took";

    PackerRun again = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(WithoutProgress(again.console), Done("resources.assets"));
    ExpectOnlyHidden(game.Backup());
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == first);
}

const LostAttributeCase kLostAttributes[] = {
    {"hidden attribute lost", FILE_ATTRIBUTE_NORMAL},
    {"read-only instead", FILE_ATTRIBUTE_READONLY},
    {"read-only and hidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
    {"archive", FILE_ATTRIBUTE_ARCHIVE},
};

INSTANTIATE_TEST_SUITE_P(Table, BackupAttributes, testing::ValuesIn(kLostAttributes));

TEST(Pack, MissingReplacementFolderGivesTheFileBack) {
    const Bytes original = SampleAssetFile().bytes;
    GameFolder game(original, {}, false);
    PackerRun run = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == original);
    EXPECT_TRUE(ReadFileBytes(game.Backup()) == original);
}

TEST(Pack, BackupWithoutItsAssetFileIsRebuiltFrom) {
    // What a run killed after making the backup leaves behind.
    const Bytes original = SampleAssetFile().bytes;
    GameFolder game(original, SampleReplacements());
    ASSERT_EQ(std::rename(game.Asset().c_str(), game.Backup().c_str()), 0);
    PackerRun run = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(WithoutProgress(run.console), Done("resources.assets"));
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == SampleRebuilt());
    EXPECT_TRUE(ReadFileBytes(game.Backup()) == original);
}

TEST(Pack, NeitherFileNorBackupFailsAndCreatesNothing) {
    GameFolder game(Bytes(), {});
    std::remove(game.Asset().c_str());
    PackerRun run = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(run.console, Failed("resources.assets"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(PathExists(game.Asset()));
    EXPECT_FALSE(PathExists(game.Backup()));
}

// ---- A first pack that fails leaves the file as it was, with no backup ----

class RestoreAfterFailure : public testing::TestWithParam<MalformedCase> {};

TEST_P(RestoreAfterFailure, GivesBackTheUntouchedFile) {
    const Bytes& original = GetParam().bytes;
    GameFolder game(original, SampleReplacements());
    PackerRun run = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(WithoutProgress(run.console), Failed("resources.assets"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == original);
    EXPECT_FALSE(PathExists(game.Backup()));
    EXPECT_FALSE(PathExists(game.Rebuild()));
    EXPECT_FALSE(IsHidden(game.Asset()));

    // The next pack makes a fresh backup and fails the same way.
    PackerRun again = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(WithoutProgress(again.console), Failed("resources.assets"));
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == original);
    EXPECT_FALSE(PathExists(game.Backup()));
}

std::string CaseName(const testing::TestParamInfo<MalformedCase>& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, RestoreAfterFailure, testing::ValuesIn(MalformedFiles()), CaseName);

// ---- Later packs: the record decides what the asset file is ----

// A game update as the pack meets it: the asset file no rebuild of the backup
// could have made.
Bytes WithEngineVersion(const char* version) {
    Bytes bytes = SampleAssetFile().bytes;
    std::copy(version, version + 7, bytes.begin() + 20);  // "3.5.0f5" follows the header
    return bytes;
}
Bytes WithPathId(uint32_t index, int32_t pathId) {
    BuiltFile sample = SampleAssetFile();
    PutU32LE(sample.bytes, sample.tableOffset + index * 20, static_cast<uint32_t>(pathId));
    return sample.bytes;
}
Bytes WithObjectMore() { return SampleAssetFileBuilder().AddObject(21, Bytes(40, 0x44)).Build().bytes; }
Bytes WithTypeTreeMore() { return SampleAssetFileBuilder().AddSimpleType(83, "AudioClip", 4).Build().bytes; }

// Updates of object data alone, the object list as it was: the sample with
// one object's content changed.
struct SampleContent {
    std::string commonText = "ID;EN\r\nold;text\r\n";  // replaced by the patch
    std::string shaderText = "Shader {}";              // not replaced
    Bytes fontData = Bytes(20, 0x80);                  // not replaced
};
Bytes SampleWith(const SampleContent& c) {
    return SerializedFileBuilder()
        .AddSimpleType(49, "TextAsset", 13)
        .AddSimpleType(28, "Texture2D", 24)
        .AddObject(49, TextAssetData("common", c.commonText))
        .AddObject(28, TextureData("InGamePopup", 2, 1, 5, Bytes{1, 2, 3, 4, 5, 6, 7, 8}))
        .AddObject(48, ShaderData("Diffuse", c.shaderText))
        .AddObject(128, FontData("Arial", c.fontData))
        .AddObject(21, Bytes(13, 0x21))
        .AddObject(-3, TextBoxData("hello"))
        .AddObject(-3, Bytes(24, 0x33))
        .Build()
        .bytes;
}
// An object the patch leaves alone, 64 bytes longer.
Bytes WithUnreplacedObjectLonger() {
    SampleContent c;
    c.shaderText += std::string(64, ' ');
    return SampleWith(c);
}
// The same size, other bytes.
Bytes WithUnreplacedObjectChanged() {
    SampleContent c;
    c.fontData = Bytes(20, 0x81);
    return SampleWith(c);
}
// Only an object that the patch replaces.
Bytes WithReplacedObjectChanged() {
    SampleContent c;
    c.commonText = "ID;EN\r\nold;TEXT\r\n";
    return SampleWith(c);
}
Bytes Junk() { return ToBytes("no asset file at all"); }
Bytes Original() { return SampleAssetFile().bytes; }
// Its metadata parses; its last object lies outside the file.
Bytes ObjectPastTheEnd() {
    for (const MalformedCase& c : MalformedFiles())
        if (c.name == "object start past the end") return c.bytes;
    return Bytes();
}

// Other versions of the patch, for a reinstallation.
Replacements PatchReplacingMore() {
    Replacements files = SampleReplacements();
    files.push_back({"2_Diffuse.code", ToBytes("Shader { translated }")});
    return files;
}
Replacements PatchReplacingFewer() {
    Replacements files = SampleReplacements();
    files.erase(files.begin() + 2);  // 4_type_21
    return files;
}
Replacements PatchReplacingOthers() { return {{"2_Diffuse.code", ToBytes("Shader { other }")}}; }

// The record as the next pack finds it.
enum class RecordLeft { AsWritten, Missing, Damaged, OfAnotherBackup };

struct LaterPackCase {
    std::string name;
    Bytes (*assetFile)();  // what lies in the asset file's place after a first pack, or null: its rebuild
    Bytes (*backup)();     // what the backup holds then, or null: the original
    RecordLeft record;
    Replacements (*patch)();  // the second pack's replacement files, or null: the first one's
    bool leftoverRebuild;     // a killed run left its unfinished rebuild
    bool newModificationTime;  // the asset file's time set an hour ahead, its bytes left
    bool succeeds;
    Bytes (*newOriginal)();  // the backup after the pack, or null: as before
    const char* noteOnStandardError;  // part of what standard error says, or null for nothing
};

std::ostream& operator<<(std::ostream& out, const LaterPackCase& c) { return out << c.name; }

void LeaveRecord(const std::string& path, RecordLeft left) {
    if (left == RecordLeft::AsWritten) return;
    if (left == RecordLeft::Missing) {
        ASSERT_EQ(std::remove(path.c_str()), 0) << "the first pack wrote no record";
        return;
    }
    Bytes bytes = ReadFileBytes(path);
    PackRecord record;
    ASSERT_TRUE(ParsePackRecord(CStringA(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())), record));
    if (left == RecordLeft::Damaged) {
        // One digit of the rebuild's checksum, which the record's own checksum catches.
        const std::string text(bytes.begin(), bytes.end());
        const size_t at = text.find("CRC-32C ") + 8;
        bytes[at] = bytes[at] == '0' ? '1' : '0';
        WriteFileBytes(path, bytes);
        return;
    }
    // What an earlier installation of another game version left.
    record.backup.metadataCrc32c ^= 1;
    const CStringA text = FormatPackRecord(record);
    WriteFileBytes(path, Bytes(text.GetString(), text.GetString() + text.GetLength()));
}

void SetReplacementFiles(GameFolder& game, const Replacements& files) {
    const std::string unpak = game.Asset() + "_unpak";
    for (const auto& file : SampleReplacements()) std::remove((unpak + TEST_SEP + file.first).c_str());
    for (const auto& file : files) WriteFileBytes(unpak + TEST_SEP + file.first, file.second);
}

void SetAnHourAhead(const std::string& path) {
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::hours(1));
}

// After a first pack by firstPatch, the case's files are put in place and
// the pack runs again. A pack that fails leaves the asset file and the backup
// exactly as they were; one that succeeds rebuilds from the (possibly new)
// backup. No unfinished rebuild stays either way.
void PackAgainAfter(const Replacements& firstPatch, const LaterPackCase& c) {
    const Bytes original = SampleAssetFile().bytes;
    GameFolder game(original, firstPatch);
    ASSERT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
    if (c.assetFile) WriteFileBytes(game.Asset(), c.assetFile());
    if (c.backup) WriteFileBytes(game.Backup(), c.backup());
    LeaveRecord(game.Record(), c.record);
    const Replacements patch = c.patch ? c.patch() : firstPatch;
    SetReplacementFiles(game, patch);
    if (c.leftoverRebuild) WriteFileText(game.Rebuild(), "half of a rebuild");
    if (c.newModificationTime) SetAnHourAhead(game.Asset());
    const Bytes assetBefore = ReadFileBytes(game.Asset()), backupBefore = ReadFileBytes(game.Backup());

    testing::internal::CaptureStderr();
    PackerRun run = RunPacker({"-in", game.Argument()});
    std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(WithoutProgress(run.console), c.succeeds ? Done("resources.assets") : Failed("resources.assets"));
    EXPECT_EQ(run.exitCode, c.succeeds ? 0 : 1);
    EXPECT_FALSE(PathExists(game.Rebuild()));
    if (!c.succeeds) {
        EXPECT_TRUE(ReadFileBytes(game.Asset()) == assetBefore) << "a failed pack changed the asset file";
        EXPECT_TRUE(ReadFileBytes(game.Backup()) == backupBefore) << "a failed pack changed the backup";
    } else {
        const Bytes source = c.newOriginal ? c.newOriginal() : backupBefore;
        EXPECT_TRUE(ReadFileBytes(game.Backup()) == source) << "the backup is not the expected original";
        ExpectOnlyHidden(game.Backup());
        RebuildResult expected = Rebuild(source, patch);
        ASSERT_EQ(expected.result, 0);
        EXPECT_TRUE(ReadFileBytes(game.Asset()) == expected.output) << "the asset file is not the expected rebuild";
        EXPECT_FALSE(IsHidden(game.Asset()));
        // The next pack knows this rebuild by the record it left.
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(ReadFileBytes(game.Backup()) == source) << "the pack after it took its own rebuild for an update";
    }
    if (c.noteOnStandardError) {
        EXPECT_NE(errors.find("resources.assets: "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.noteOnStandardError), std::string::npos) << errors;
    } else {
        EXPECT_EQ(errors, "");
    }
}

class LaterPack : public testing::TestWithParam<LaterPackCase> {};

TEST_P(LaterPack, TellsItsOwnRebuildFromANewerOriginal) { PackAgainAfter(SampleReplacements(), GetParam()); }

const char kNotOurs[] = "its content is not what the last pack wrote: it is a newer original";
const RecordLeft kKept = RecordLeft::AsWritten, kNone = RecordLeft::Missing, kDamaged = RecordLeft::Damaged,
                 kStale = RecordLeft::OfAnotherBackup;

// name, asset file, backup, record, patch, leftover rebuild, new time, succeeds, new original, note
const LaterPackCase kLaterPacks[] = {
    {"the rebuild in place: rebuilt again from the backup", nullptr, nullptr, kKept, nullptr, false, false, true,
     nullptr, nullptr},
    {"a new modification time only: rebuilt from the backup", nullptr, nullptr, kKept, nullptr, false, true, true,
     nullptr, nullptr},
    {"a store restored the original: rebuilt from the backup", Original, nullptr, kKept, nullptr, false, false, true,
     nullptr, nullptr},
    {"a half-written asset file: rebuilt from the backup", Junk, nullptr, kKept, nullptr, false, false, true, nullptr,
     nullptr},
    {"a killed run's unfinished rebuild: removed, then rebuilt", nullptr, nullptr, kKept, nullptr, true, false, true,
     nullptr, nullptr},
    // Reinstallations by other versions of the patch: the rebuild in place is the pack's own.
    {"a patch that replaces more: rebuilt from the backup", nullptr, nullptr, kKept, PatchReplacingMore, false, false,
     true, nullptr, nullptr},
    {"a patch that replaces fewer: rebuilt from the backup", nullptr, nullptr, kKept, PatchReplacingFewer, false,
     false, true, nullptr, nullptr},
    {"a patch that replaces others: rebuilt from the backup", nullptr, nullptr, kKept, PatchReplacingOthers, false,
     false, true, nullptr, nullptr},
    // Game updates, told by the record.
    {"an unreplaced object 64 bytes longer: the update becomes the backup", WithUnreplacedObjectLonger, nullptr, kKept,
     nullptr, false, false, true, WithUnreplacedObjectLonger, kNotOurs},
    {"an unreplaced object changed, its size kept: the update becomes the backup", WithUnreplacedObjectChanged,
     nullptr, kKept, nullptr, false, false, true, WithUnreplacedObjectChanged, kNotOurs},
    {"only a replaced object changed: the update becomes the backup", WithReplacedObjectChanged, nullptr, kKept,
     nullptr, false, false, true, WithReplacedObjectChanged, kNotOurs},
    {"another engine version: the update becomes the backup", [] { return WithEngineVersion("3.5.7f6"); }, nullptr,
     kKept, nullptr, false, false, true, [] { return WithEngineVersion("3.5.7f6"); }, kNotOurs},
    {"an update and a new patch version at once", WithUnreplacedObjectChanged, nullptr, kKept, PatchReplacingMore,
     false, false, true, WithUnreplacedObjectChanged, kNotOurs},
    // Without a record of this backup the metadata decides.
    {"no record, the rebuild in place: rebuilt from the backup", nullptr, nullptr, kNone, nullptr, false, false, true,
     nullptr, nullptr},
    {"no record, another type tree: the update becomes the backup", WithTypeTreeMore, nullptr, kNone, nullptr, false,
     false, true, WithTypeTreeMore, "type trees"},
    {"no record, an object more: the update becomes the backup", WithObjectMore, nullptr, kNone, nullptr, false,
     false, true, WithObjectMore, "object count"},
    {"no record, another path id: the update becomes the backup", [] { return WithPathId(2, 77); }, nullptr, kNone,
     nullptr, false, false, true, [] { return WithPathId(2, 77); }, "object table"},
    {"no record, an update of object data: taken for a rebuild", WithUnreplacedObjectChanged, nullptr, kNone, nullptr,
     false, false, true, nullptr, nullptr},
    {"a damaged record, the rebuild in place: rebuilt from the backup", nullptr, nullptr, kDamaged, nullptr, false,
     false, true, nullptr, nullptr},
    {"a damaged record, another engine version: the update becomes the backup",
     [] { return WithEngineVersion("3.5.7f6"); }, nullptr, kDamaged, nullptr, false, false, true,
     [] { return WithEngineVersion("3.5.7f6"); }, "engine version or type trees"},
    {"a record of another backup, the rebuild in place: rebuilt from the backup", nullptr, nullptr, kStale, nullptr,
     false, false, true, nullptr, nullptr},
    {"a record of another backup, a new patch version: rebuilt from the backup", nullptr, nullptr, kStale,
     PatchReplacingOthers, false, false, true, nullptr, nullptr},
    // A backup nothing can be built from.
    {"a damaged backup: fails, nothing changed", nullptr, Junk, kKept, nullptr, false, false, false, nullptr,
     "the backup"},
    {"a damaged backup beside an update: fails, nothing changed", WithObjectMore, Junk, kKept, nullptr, false, false,
     false, nullptr, "the backup"},
    {"a backup that parses but cannot be rebuilt: fails, nothing changed", ObjectPastTheEnd, ObjectPastTheEnd, kNone,
     nullptr, false, false, false, nullptr, "the backup"},
};

std::string LaterPackName(const testing::TestParamInfo<LaterPackCase>& info) {
    std::string name;
    for (char ch : info.param.name.substr(0, info.param.name.find(':')))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, LaterPack, testing::ValuesIn(kLaterPacks), LaterPackName);

// A patch whose every replacement keeps its object's size, as a redrawn
// texture does: its rebuild is as long as the original, and so is an update
// of object data alone. Only the content then tells them apart, and it is
// read after the rebuild from the backup is made: an update found then is
// rebuilt from in its turn.
Replacements PatchKeepingEverySize() { return {{"4_type_21", Bytes(13, 0x5a)}}; }

class LaterPackOfTheSameSize : public testing::TestWithParam<LaterPackCase> {};

TEST_P(LaterPackOfTheSameSize, TellsItsOwnRebuildFromANewerOriginal) {
    ASSERT_EQ(Rebuild(Original(), PatchKeepingEverySize()).output.size(), Original().size());
    PackAgainAfter(PatchKeepingEverySize(), GetParam());
}

// name, asset file, backup, record, patch, leftover rebuild, new time, succeeds, new original, note
const LaterPackCase kLaterPacksOfTheSameSize[] = {
    {"the rebuild in place: rebuilt again from the backup", nullptr, nullptr, kKept, nullptr, false, false, true,
     nullptr, nullptr},
    {"a store restored the original: rebuilt from the backup", Original, nullptr, kKept, nullptr, false, false, true,
     nullptr, nullptr},
    {"an update of object data: the update becomes the backup", WithUnreplacedObjectChanged, nullptr, kKept, nullptr,
     false, false, true, WithUnreplacedObjectChanged, kNotOurs},
    {"an update of object data and a new patch version: the update becomes the backup", WithUnreplacedObjectChanged,
     nullptr, kKept, PatchReplacingOthers, false, false, true, WithUnreplacedObjectChanged, kNotOurs},
    {"a half-written asset file of the rebuild's size: rebuilt from the backup",
     [] { return Bytes(Original().size(), 0x4a); }, nullptr, kKept, nullptr, false, false, true, nullptr, nullptr},
    {"no record, the rebuild in place: rebuilt from the backup", nullptr, nullptr, kNone, nullptr, false, false, true,
     nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, LaterPackOfTheSameSize, testing::ValuesIn(kLaterPacksOfTheSameSize), LaterPackName);

// The file's bytes replaced in place, its modification time then set back to
// what it was, to the platform's last unit (the C++ library's call on
// Windows keeps only whole seconds).
void WriteKeepingTheTime(const std::string& path, const Bytes& bytes) {
#ifdef _WIN32
    FILETIME written{};
    HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
    WriteFileBytes(path, bytes);
    file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
#else
    const auto time = std::filesystem::last_write_time(path);
    WriteFileBytes(path, bytes);
    std::filesystem::last_write_time(path, time);
#endif
}

// A rebuild is known by its stamp, unread: an update written over it in
// place, as long as it, with its modification time set back to the
// rebuild's, is taken for the rebuild (the one thing a stamp cannot tell).
// Where the file system gives no stamp, the content tells the update apart.
TEST(LaterPack, KnowsItsOwnRebuildByItsStampWithoutReadingIt) {
    const Bytes original = Original();
    GameFolder game(original, PatchKeepingEverySize());
    ASSERT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
    const FileStamp rebuilt = StampOfFile(game.Asset().c_str());
    WriteKeepingTheTime(game.Asset(), WithUnreplacedObjectChanged());
    const FileStamp updated = StampOfFile(game.Asset().c_str());
    ASSERT_EQ(updated.known, rebuilt.known);
    if (rebuilt.known) ASSERT_TRUE(updated == rebuilt) << "the update in place did not keep the stamp";

    testing::internal::CaptureStderr();
    EXPECT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    const Bytes source = rebuilt.known ? original : WithUnreplacedObjectChanged();
    EXPECT_TRUE(ReadFileBytes(game.Backup()) == source) << (rebuilt.known ? "the stamp was not gone by" : "no stamp, and the content was not read");
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == Rebuild(source, PatchKeepingEverySize()).output);
    EXPECT_EQ(errors.find(kNotOurs) != std::string::npos, !rebuilt.known) << errors;
}

// ---- An asset file that cannot be read for a moment ----

// The seam fails the given open of the held file (the asset file, or its
// backup), counting from 1; 0 fails none and only counts.
int g_failOpenNumber = 0;
int g_assetOpens = 0;
std::string g_heldName = "resources.assets";
bool IsHeldFileName(const char* name) {
    const std::string path(name);
    return path.size() >= g_heldName.size() &&
           path.compare(path.size() - g_heldName.size(), g_heldName.size(), g_heldName) == 0;
}
bool FailOneAssetFileOpen(const char* name, UINT, CFileException& error) {
    if (!IsHeldFileName(name) || ++g_assetOpens != g_failOpenNumber) return false;
    error = CFileException(CFileException::sharingViolation);
    return true;
}
struct OpenFaultGuard {
    explicit OpenFaultGuard(int number) {
        g_failOpenNumber = number;
        g_assetOpens = 0;
        SetOpenFaultForTests(FailOneAssetFileOpen);
    }
    ~OpenFaultGuard() { SetOpenFaultForTests(nullptr); }
};

struct HeldUpdateCase {
    std::string name;
    Replacements (*patch)();
    Bytes (*update)();
    RecordLeft record;
    const char* held;  // the file whose opens fail in turn
};

std::ostream& operator<<(std::ostream& out, const HeldUpdateCase& c) { return out << c.name; }

class HeldUpdate : public testing::TestWithParam<HeldUpdateCase> {};

// A game update lies in the asset file's place, and a scanner holds it (or
// the backup) at one of the opens by which the pack judges or reads it:
// every one in turn. The pack never rebuilds the update away from the old
// backup: it fails with the cause, the update left in place (and, where it
// fails after the update became the backup, as the backup too), or it takes
// the update for the backup. A pack after the scanner let go takes the update.
TEST_P(HeldUpdate, FailsThePackOrTakesTheUpdateAtEveryOpen) {
    const HeldUpdateCase& c = GetParam();
    const Bytes update = c.update();
    g_heldName = c.held;
    int opens = 0;
    for (int number = 1; number == 1 || number <= opens; ++number) {
        SCOPED_TRACE("the open of the asset file that fails: " + std::to_string(number));
        GameFolder game(Original(), c.patch());
        ASSERT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
        WriteFileBytes(game.Asset(), update);
        LeaveRecord(game.Record(), c.record);
        const Bytes backupBefore = ReadFileBytes(game.Backup());
        if (number == 1) {
            // The opens of a pack that meets no fault, counted in a copy of the game.
            GameFolder counted(Original(), c.patch());
            ASSERT_EQ(RunPacker({"-in", counted.Argument()}).exitCode, 0);
            WriteFileBytes(counted.Asset(), update);
            LeaveRecord(counted.Record(), c.record);
            OpenFaultGuard count(0);
            ASSERT_EQ(RunPacker({"-in", counted.Argument()}).exitCode, 0);
            opens = g_assetOpens;
            ASSERT_GT(opens, 0);
        }

        testing::internal::CaptureStderr();
        int exitCode;
        {
            OpenFaultGuard fault(number);
            exitCode = RunPacker({"-in", game.Argument()}).exitCode;
        }
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(PathExists(game.Rebuild()));
        if (exitCode != 0) {
            EXPECT_TRUE(ReadFileBytes(game.Asset()) == update) << "a failed pack changed the update";
            // Failing after the update became the backup, at the record, leaves it both.
            const Bytes backup = ReadFileBytes(game.Backup());
            EXPECT_TRUE(backup == backupBefore || backup == update) << "a failed pack left another backup";
            EXPECT_NE(errors.find("another program holds the file"), std::string::npos) << errors;
        } else {
            EXPECT_TRUE(ReadFileBytes(game.Backup()) == update) << "the update was rebuilt away: " << errors;
        }
        ASSERT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
        EXPECT_TRUE(ReadFileBytes(game.Backup()) == update) << "the pack after the fault lost the update";
    }
}

const char kAssetHeld[] = "resources.assets", kBackupHeld[] = "resources.assets_bak";

// name, patch, update, record, held
const HeldUpdateCase kHeldUpdates[] = {
    {"an update of another size, told by the record", SampleReplacements, WithUnreplacedObjectLonger, kKept, kAssetHeld},
    {"an update of the rebuild's size, told by its content", PatchKeepingEverySize, WithUnreplacedObjectChanged, kKept,
     kAssetHeld},
    {"an update of the backup's size, told by its content", SampleReplacements, WithUnreplacedObjectChanged, kKept,
     kAssetHeld},
    {"an update told by the metadata, without a record", SampleReplacements, WithTypeTreeMore, kNone, kAssetHeld},
    {"an update of the backup's size, the backup held", SampleReplacements, WithUnreplacedObjectChanged, kKept,
     kBackupHeld},
    {"an update of the rebuild's size, the backup held", PatchKeepingEverySize, WithUnreplacedObjectChanged, kKept,
     kBackupHeld},
};

INSTANTIATE_TEST_SUITE_P(Table, HeldUpdate, testing::ValuesIn(kHeldUpdates), [](const auto& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// ---- Two packs of one file at once ----

// At one open of a file by the first pack, counting from 1, a second pack of
// the same file runs to its end; 0 starts none and only counts.
int g_secondPackAt = 0;
int g_firstPackOpens = 0;
bool g_inSecondPack = false;
std::string g_secondPackArgument;
int g_secondPackExitCode = -1;
std::string g_secondPackErrors;
// Inside the first pack's run, whose standard output is being captured: the
// second one's goes there too.
bool StartSecondPack(const char* name, UINT, CFileException&) {
    (void)name;
    if (g_inSecondPack || ++g_firstPackOpens != g_secondPackAt) return false;
    g_inSecondPack = true;
    std::string argument = g_secondPackArgument;
    char program[] = "ostrak", mode[] = "-in";
    char* argv[] = {program, mode, &argument[0], nullptr};
    testing::internal::CaptureStderr();
    g_secondPackExitCode = CAssetPacker(3, argv).ExitCode();
    g_secondPackErrors = testing::internal::GetCapturedStderr();
    g_inSecondPack = false;
    return false;
}

struct OverlapCase {
    std::string name;
    Bytes (*inPlace)();  // after a first pack, or null: its rebuild
};

std::ostream& operator<<(std::ostream& out, const OverlapCase& c) { return out << c.name; }

class TwoPacksAtOnce : public testing::TestWithParam<OverlapCase> {};

// A second pack that starts at any open of a file by the first refuses, naming the reason, and changes nothing; the first packs as if
// alone.
TEST_P(TwoPacksAtOnce, TheSecondRefusesAndTheFirstPacksAsIfAlone) {
    const OverlapCase& c = GetParam();
    int opens = 0;
    for (int at = 0; at == 0 || at <= opens; ++at) {
        SCOPED_TRACE("the second pack starts at open " + std::to_string(at));
        GameFolder game(Original(), SampleReplacements());
        ASSERT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
        if (c.inPlace) WriteFileBytes(game.Asset(), c.inPlace());
        const Bytes source = c.inPlace ? c.inPlace() : Original();
        g_secondPackArgument = game.Argument();
        g_secondPackAt = at;
        g_firstPackOpens = 0;
        g_secondPackExitCode = -1;
        SetOpenFaultForTests(StartSecondPack);
        PackerRun first = RunPacker({"-in", game.Argument()});
        SetOpenFaultForTests(nullptr);
        if (at == 0) {
            opens = g_firstPackOpens;
            ASSERT_GT(opens, 0);
        } else {
            EXPECT_EQ(g_secondPackExitCode, 1) << "no second pack ran, or it did not refuse";
            EXPECT_NE(g_secondPackErrors.find("another pack of it is running"), std::string::npos)
                << g_secondPackErrors;
        }
        EXPECT_EQ(first.exitCode, 0);
        EXPECT_FALSE(PathExists(game.Rebuild()));
        EXPECT_TRUE(ReadFileBytes(game.Backup()) == source);
        EXPECT_TRUE(ReadFileBytes(game.Asset()) == Rebuild(source, SampleReplacements()).output)
            << "the asset file is not the first pack's rebuild";
    }
}

const OverlapCase kOverlaps[] = {
    {"a reinstallation", nullptr},
    {"a game update", WithUnreplacedObjectLonger},
};

INSTANTIATE_TEST_SUITE_P(Table, TwoPacksAtOnce, testing::ValuesIn(kOverlaps), [](const auto& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(TwoPacksAtOnce, TheFirstPackNeverFindsItsFileLocked) {
    GameFolder game(Original(), SampleReplacements());
    {
        FileNameLock held;
        CStringA cause;
        ASSERT_EQ(held.Take(game.Asset().c_str(), nullptr, cause), FileNameLock::Taken) << cause.GetString();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 1);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ReadFileBytes(game.Asset()) == Original());
        EXPECT_FALSE(PathExists(game.Backup()));
    }
    EXPECT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0) << "the lock outlived its holder";
}

#ifdef _WIN32
// Windows names a file in any case, and so does the lock: one taken under the
// path in another case holds the same file.
TEST(TwoPacksAtOnce, ALockUnderThePathInAnotherCaseHoldsTheFile) {
    GameFolder game(Original(), SampleReplacements());
    std::string otherCase = game.Asset();
    for (char& ch : otherCase) {
        const unsigned char c = static_cast<unsigned char>(ch);
        ch = static_cast<char>(std::islower(c) ? std::toupper(c) : std::tolower(c));
    }
    FileNameLock held;
    CStringA cause;
    ASSERT_EQ(held.Take(otherCase.c_str(), nullptr, cause), FileNameLock::Taken) << cause.GetString();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 1);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == Original());
}
#endif

// Where the rebuild cannot even be made (a folder of its name that is not
// ours), the pack fails and neither file changes; the folder stays.
TEST(LaterPack, ARebuildThatCannotBeMadeChangesNothing) {
    const Bytes original = SampleAssetFile().bytes;
    GameFolder game(original, SampleReplacements());
    ASSERT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
    const Bytes rebuilt = ReadFileBytes(game.Asset());
    MakeFolder(game.Rebuild());
    WriteFileText(game.Rebuild() + TEST_SEP "theirs.txt", "theirs");

    PackerRun run = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(WithoutProgress(run.console), Failed("resources.assets"));
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == rebuilt);
    EXPECT_TRUE(ReadFileBytes(game.Backup()) == original);
    EXPECT_TRUE(PathExists(game.Rebuild() + TEST_SEP "theirs.txt"));
}

// ---- Batches ----

TEST(Batch, FilesArePackedInOrderAndAFailureStopsNothing) {
    const Bytes good = SampleAssetFile().bytes;
    const Bytes broken = MalformedFiles().at(1).bytes;
    GameFolder game(good, SampleReplacements());
    for (const char* name : {"a.assets", "b.assets", "c.assets"}) {
        WriteFileBytes(game.File(name), std::string(name) == "b.assets" ? broken : good);
        MakeFolder(game.File(std::string(name) + "_unpak"));
        for (const auto& file : SampleReplacements())
            WriteFileBytes(game.File(std::string(name) + "_unpak" TEST_SEP + file.first), file.second);
    }

    PackerRun run = RunPacker({"-in", "a.assets", "b.assets", "c.assets"});
    EXPECT_EQ(WithoutProgress(run.console), Done("a.assets") + Failed("b.assets") + Done("c.assets"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(ReadFileBytes("a.assets") == SampleRebuilt());
    EXPECT_TRUE(ReadFileBytes("b.assets") == broken);
    EXPECT_FALSE(PathExists("b.assets_bak"));
    EXPECT_TRUE(ReadFileBytes("c.assets") == SampleRebuilt());
    EXPECT_TRUE(ReadFileBytes("c.assets_bak") == good);
}

// ---- Unpacking only reports ----

TEST(Unpack, ReportsEveryFileAndTouchesNothing) {
    const Bytes original = SampleAssetFile().bytes;
    GameFolder game(original, SampleReplacements());
    PackerRun run = RunPacker({"-out", game.Argument(), "missing.assets"});
    EXPECT_EQ(run.console, Done("resources.assets") + Done("missing.assets"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == original);
    EXPECT_FALSE(PathExists(game.Backup()));
    EXPECT_FALSE(PathExists("missing.assets"));
}

}  // namespace
