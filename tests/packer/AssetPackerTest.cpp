// The driver: path derivation, the backup made once and kept hidden, the
// restore after a failed rebuild, batches, and the unpack placeholder.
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

// ---- A failed rebuild restores the file and drops the backup ----

class RestoreAfterFailure : public testing::TestWithParam<MalformedCase> {};

TEST_P(RestoreAfterFailure, GivesBackTheUntouchedFile) {
    const Bytes& original = GetParam().bytes;
    GameFolder game(original, SampleReplacements());
    PackerRun run = RunPacker({"-in", game.Argument()});
    EXPECT_EQ(WithoutProgress(run.console), Failed("resources.assets"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(ReadFileBytes(game.Asset()) == original);
    EXPECT_FALSE(PathExists(game.Backup()));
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
