// The driver: path derivation, the backup made once and kept hidden, the
// rebuild that replaces the asset file only once complete, a game update
// taken as the new original, batches, and the unpack placeholder.
#include "PackerRun.h"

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

// ---- Later packs: the asset file replaced only by a complete rebuild ----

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
// The same metadata, other bytes in an object: nothing tells it from a rebuild.
Bytes WithObjectBytesChanged() {
    BuiltFile sample = SampleAssetFile();
    Entry material = ReadEntry(sample.bytes, sample.tableOffset, 4);
    sample.bytes[sample.dataOffset + material.byteStart] ^= 0xFF;
    return sample.bytes;
}
Bytes Junk() { return ToBytes("no asset file at all"); }
// Its metadata parses; its last object lies outside the file.
Bytes ObjectPastTheEnd() {
    for (const MalformedCase& c : MalformedFiles())
        if (c.name == "object start past the end") return c.bytes;
    return Bytes();
}

struct LaterPackCase {
    std::string name;
    Bytes (*assetFile)();  // what lies in the asset file's place after a first pack, or null: its rebuild
    Bytes (*backup)();     // what the backup holds then, or null: the original
    bool leftoverRebuild;  // a killed run left its unfinished rebuild
    bool succeeds;
    Bytes (*newOriginal)();  // the backup after the pack, or null: as before
    const char* noteOnStandardError;  // part of what standard error says, or null for nothing
};

std::ostream& operator<<(std::ostream& out, const LaterPackCase& c) { return out << c.name; }

class LaterPack : public testing::TestWithParam<LaterPackCase> {};

// After a first pack, the case's files are put in place and the pack runs
// again. A pack that fails leaves the asset file and the backup exactly as
// they were; one that succeeds rebuilds from the (possibly new) backup. No
// unfinished rebuild stays either way.
TEST_P(LaterPack, ReplacesTheAssetFileOnlyWithACompleteRebuild) {
    const LaterPackCase& c = GetParam();
    const Bytes original = SampleAssetFile().bytes;
    GameFolder game(original, SampleReplacements());
    ASSERT_EQ(RunPacker({"-in", game.Argument()}).exitCode, 0);
    if (c.assetFile) WriteFileBytes(game.Asset(), c.assetFile());
    if (c.backup) WriteFileBytes(game.Backup(), c.backup());
    if (c.leftoverRebuild) WriteFileText(game.Rebuild(), "half of a rebuild");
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
        EXPECT_TRUE(ReadFileBytes(game.Backup()) == source);
        ExpectOnlyHidden(game.Backup());
        RebuildResult expected = Rebuild(source, SampleReplacements());
        ASSERT_EQ(expected.result, 0);
        EXPECT_TRUE(ReadFileBytes(game.Asset()) == expected.output);
        EXPECT_FALSE(IsHidden(game.Asset()));
    }
    if (c.noteOnStandardError) {
        EXPECT_NE(errors.find("resources.assets: "), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.noteOnStandardError), std::string::npos) << errors;
    } else {
        EXPECT_EQ(errors, "");
    }
}

const LaterPackCase kLaterPacks[] = {
    {"the rebuild in place: rebuilt again from the backup", nullptr, nullptr, false, true, nullptr, nullptr},
    {"a store restored the original: rebuilt from the backup", [] { return SampleAssetFile().bytes; }, nullptr, false,
     true, nullptr, nullptr},
    {"a half-written asset file: rebuilt from the backup", Junk, nullptr, false, true, nullptr, nullptr},
    {"a killed run's unfinished rebuild: removed, then rebuilt", nullptr, nullptr, true, true, nullptr, nullptr},
    {"another engine version: the update becomes the backup", [] { return WithEngineVersion("3.5.7f6"); }, nullptr,
     false, true, [] { return WithEngineVersion("3.5.7f6"); }, "engine version or type trees"},
    {"another type tree: the update becomes the backup", WithTypeTreeMore, nullptr, false, true, WithTypeTreeMore,
     "type trees"},
    {"an object more: the update becomes the backup", WithObjectMore, nullptr, false, true, WithObjectMore,
     "object count"},
    {"another path id: the update becomes the backup", [] { return WithPathId(2, 77); }, nullptr, false, true,
     [] { return WithPathId(2, 77); }, "object table"},
    {"an update that keeps every size and place: taken for a rebuild", WithObjectBytesChanged, nullptr, false, true,
     nullptr, nullptr},
    {"a damaged backup: fails, nothing changed", nullptr, Junk, false, false, nullptr, "the backup"},
    {"a damaged backup beside an update: fails, nothing changed", WithObjectMore, Junk, false, false, nullptr,
     "the backup"},
    {"a backup that parses but cannot be rebuilt: fails, nothing changed", ObjectPastTheEnd, ObjectPastTheEnd, false,
     false, nullptr, "the backup"},
};

std::string LaterPackName(const testing::TestParamInfo<LaterPackCase>& info) {
    std::string name;
    for (char ch : info.param.name.substr(0, info.param.name.find(':')))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, LaterPack, testing::ValuesIn(kLaterPacks), LaterPackName);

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
