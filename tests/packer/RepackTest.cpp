// The rebuild walk: unchanged copies, the layout of the data area, progress,
// and every way a run can fail part-way.
#include "FaultyFile.h"
#include "RuleHarness.h"
#include "TestSupport.h"

#include "RepackProgressText.h"

#include <gtest/gtest.h>

namespace {

// ---- With nothing to replace, the file comes back as it was ----

struct UnchangedCase {
    std::string name;
    bool makeFolder;
    Replacements files;
};

std::ostream& operator<<(std::ostream& out, const UnchangedCase& c) { return out << c.name; }

class UnchangedRebuild : public testing::TestWithParam<UnchangedCase> {};

TEST_P(UnchangedRebuild, IsByteIdentical) {
    BuiltFile built = SampleAssetFile();
    RebuildResult run = Rebuild(built.bytes, GetParam().files, GetParam().makeFolder);
    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(run.output == built.bytes);
    EXPECT_EQ(WithoutProgress(run.console), "") << "nothing but progress is printed";
}

// The sample holds: 0 TextAsset "common", 1 Texture2D "InGamePopup", 2 Shader
// "Diffuse", 3 Font "Arial", 4 type 21, 5 text box (-3), 6 type -3.
const UnchangedCase kUnchanged[] = {
    {"no replacement folder", false, {}},
    {"empty replacement folder", true, {}},
    {"files for other positions, classes or endings", true,
     {{"1_common.xml", ToBytes("named after the path id")},
      {"0_common.code", ToBytes("a shader ending")},
      {"0_common.font", ToBytes("a font ending")},
      {"0_common", ToBytes("no ending")},
      {"0_type_49", ToBytes("a whole-object name for a named class")},
      {"1_InGamePopup.xml", ToBytes("a text ending for a texture")},
      {"2_Diffuse.xml", ToBytes("a text ending for a shader")},
      {"3_Arial.dds", DdsFile(1, 1, Bytes(4, 0))},
      {"4_type_-21", ToBytes("wrong sign")},
      {"4_type_21.bin", ToBytes("an ending on a whole-object name")},
      {"04_type_21", ToBytes("a leading zero")},
      {"5_type_-3", ToBytes("a whole-object name for a text box")},
      {"6_type_3", ToBytes("lost its sign")},
#ifndef _WIN32
      // Windows folders ignore case, so there this name would be the text asset's own.
      {"0_Common.xml", ToBytes("another case")},
#endif
      {"txt.txtbox.bak", ToBytes("not the text-box file")}}},
};

INSTANTIATE_TEST_SUITE_P(Table, UnchangedRebuild, testing::ValuesIn(kUnchanged));

// ---- The data area is laid out anew: table order, multiples of 8, zero padding ----

struct LayoutCase {
    std::string name;
    std::vector<size_t> sizes;        // object sizes, in table order
    std::vector<uint32_t> backupAt;   // where the backup holds them (relative to the data area)
    uint32_t backupDataSize;
    uint8_t fill = 0xEE;              // the backup's bytes between and after its objects
};

// Objects as the engine lays them out: each at the next multiple of 8.
LayoutCase Packed(const std::string& name, const std::vector<size_t>& sizes, uint8_t fill) {
    LayoutCase c{name, sizes, {}, 0, fill};
    uint32_t at = 0;
    for (size_t size : sizes) {
        c.backupAt.push_back(at);
        at += uint32_t((size + 7) / 8 * 8);
    }
    c.backupDataSize = at;
    return c;
}

// Objects of one size stored in the engine's layout, but in another order
// than the table's: a fixed shuffle of the slots.
LayoutCase Shuffled(const std::string& name, size_t count, size_t size, uint8_t fill) {
    LayoutCase c = Packed(name, std::vector<size_t>(count, size), fill);
    uint32_t x = 0x9E3779B9u;
    for (size_t i = count; i > 1; --i) {
        x = x * 1103515245u + 12345u;
        std::swap(c.backupAt[i - 1], c.backupAt[(x >> 8) % i]);
    }
    return c;
}

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

class DataAreaLayout : public testing::TestWithParam<LayoutCase> {};

// The builder writes the engine's own layout; a backup holding the same objects
// anywhere else must come back as exactly that layout.
TEST_P(DataAreaLayout, FollowsTableOrderAtMultiplesOf8) {
    const LayoutCase& c = GetParam();
    SerializedFileBuilder builder;
    for (size_t i = 0; i < c.sizes.size(); ++i) builder.AddObject(21, Counting(c.sizes[i], uint8_t(16 * i + 1)));
    BuiltFile canonical = builder.Build();
    Bytes backup = Relayout(canonical, c.backupAt, c.backupDataSize, c.fill);

    RebuildResult run = Rebuild(backup);
    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(run.output == canonical.bytes);
    EXPECT_EQ(ReadU32BE(run.output, 4), run.output.size());
}

const LayoutCase kLayouts[] = {
    {"13 bytes then 3 zero bytes, 16 bytes then none", {13, 16, 5}, {0, 16, 32}, 37},
    {"objects in reverse order", {13, 16, 5}, {64, 32, 0}, 77},
    {"gaps of filler between objects", {8, 1, 7}, {100, 3, 50}, 120},
    {"empty objects", {0, 9, 0, 0, 1}, {5, 10, 5, 0, 40}, 41},
    {"backup longer than its last object", {24}, {0}, 4096},
    // The rebuild reads the backup through a window of 1 MiB and copies runs of
    // unchanged objects from it, or past it from the file; padding is taken
    // from the backup only where it holds zeros.
    Packed("objects larger than the read window, filler as padding", {(1u << 20) + 13, 3u << 20, 5, (1u << 20) + 1}, 0xEE),
    Packed("objects larger than the read window, zeros as padding", {(1u << 20) + 13, 3u << 20, 5, (1u << 20) + 1}, 0),
    Packed("small objects across the window's end, zeros as padding", std::vector<size_t>(300, 4001), 0),
    Packed("small objects across the window's end, filler as padding", std::vector<size_t>(300, 4001), 0xEE),
    Shuffled("a table out of storage order, zeros as padding", 300, 4001, 0),
    Shuffled("a table out of storage order, filler as padding", 300, 4001, 0xEE),
};

INSTANTIATE_TEST_SUITE_P(Table, DataAreaLayout, testing::ValuesIn(kLayouts));

// Where the table's order is not the storage order, the window is not read
// anew for each object's padding: the backup is read about once in all.
TEST(DataAreaLayout, ATableOutOfStorageOrderReadsTheBackupAboutOnce) {
    const LayoutCase c = Shuffled("shuffled", 400, 2001, 0);
    SerializedFileBuilder builder;
    for (size_t i = 0; i < c.sizes.size(); ++i) builder.AddObject(21, Counting(c.sizes[i], uint8_t(16 * i + 1)));
    BuiltFile canonical = builder.Build();
    Bytes backup = Relayout(canonical, c.backupAt, c.backupDataSize, c.fill);
    FaultyFile counted;
    RebuildFiles use;
    use.backup = &counted;

    RebuildResult run = Rebuild(backup, Replacements(), false, use);

    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(run.output == canonical.bytes);
    EXPECT_LE(counted.bytesRead, 2 * backup.size());
}

TEST(DataAreaLayout, EmptyTableLeavesOnlyTheMetadata) {
    BuiltFile built = SerializedFileBuilder().AddSimpleType(49, "TextAsset", 13).Build();
    Bytes backup = Relayout(built, {}, 100, 0xEE);  // data that no entry names
    RebuildResult run = Rebuild(backup, SampleReplacements());
    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_EQ(run.output.size(), built.dataOffset);
    EXPECT_EQ(ReadU32BE(run.output, 4), built.dataOffset) << "fileSize is the data offset";
    Bytes expected(backup.begin(), backup.begin() + built.dataOffset);
    PutU32BE(expected, 4, built.dataOffset);
    EXPECT_TRUE(run.output == expected);
    EXPECT_EQ(run.console, "") << "no progress for an empty table";
}

TEST(DataAreaLayout, MetadataKeepsEveryByteButSizesAndPlaces) {
    BuiltFile built = SampleAssetFile();
    RebuildResult run = Rebuild(built.bytes, SampleReplacements());
    ASSERT_EQ(run.result, 0) << run.error;
    ASSERT_GE(run.output.size(), built.dataOffset);
    Bytes before(built.bytes.begin(), built.bytes.begin() + built.dataOffset);
    Bytes after(run.output.begin(), run.output.begin() + built.dataOffset);
    // Blank out the fields a rebuild may change, then compare all the rest.
    for (Bytes* meta : {&before, &after}) {
        PutU32BE(*meta, 4, 0);
        for (uint32_t i = 0; i < 7; ++i) {
            PutU32LE(*meta, built.tableOffset + i * 20 + 4, 0);
            PutU32LE(*meta, built.tableOffset + i * 20 + 8, 0);
        }
    }
    EXPECT_TRUE(before == after);
    EXPECT_NE(ReadEntry(run.output, built.tableOffset, 4).byteSize, ReadEntry(built.bytes, built.tableOffset, 4).byteSize)
        << "the sample's replacements change sizes";
}

// ---- Progress ----

struct ProgressCase {
    size_t objects;
    std::vector<std::string> figures;
};

std::ostream& operator<<(std::ostream& out, const ProgressCase& c) { return out << c.objects << " objects"; }

class Progress : public testing::TestWithParam<ProgressCase> {};

RebuildResult RebuildOfObjects(size_t objects) {
    SerializedFileBuilder builder;
    for (size_t i = 0; i < objects; ++i) builder.AddObject(21, Bytes(1, uint8_t(i)));
    return Rebuild(builder.Build().bytes);
}

TEST_P(Progress, PrintsEachNewPercentageOnce) {
    const ProgressCase& c = GetParam();
    RebuildResult run = RebuildOfObjects(c.objects);
    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_EQ(ProgressFigures(run.console), c.figures);
    EXPECT_EQ(WithoutProgress(run.console), "");
}

std::vector<std::string> Figures(int from, int to, std::vector<int> missing = {}) {
    std::vector<std::string> out;
    for (int p = from; p <= to; ++p) {
        bool skip = false;
        for (int m : missing) skip = skip || m == p;
        if (skip) continue;
        char text[8];
        std::snprintf(text, sizeof text, "%2d", p);
        out.push_back(text);
    }
    return out;
}

const ProgressCase kProgress[] = {
    {1, {"100"}},
    {3, {"33", "66", "100"}},
    {7, {"14", "28", "42", "57", "71", "85", "100"}},
    // 98 texts: 53 / 100 * 100 and 59 / 100 * 100 fall just short of the whole
    // number in single precision.
    {100, Figures(1, 100, {53, 59})},
    // The first object is 0.5%: nothing; the second prints " 1", padded to two places.
    {200, Figures(1, 100)},
};

// The installer reads these texts back from the repacker's output pipe, in
// whatever pieces the pipe delivers, among the result line and any other text.
TEST_P(Progress, TheInstallersReaderReadsBackEveryFigure) {
    const ProgressCase& c = GetParam();
    RebuildResult run = RebuildOfObjects(c.objects);
    ASSERT_EQ(run.result, 0) << run.error;
    std::string output = run.console + "done: resources.assets\r\n";
    RepackProgressReader reader;
    std::vector<std::string> read;
    for (size_t at = 0; at < output.size(); at += 3) {
        if (!reader.Add(output.data() + at, std::min<size_t>(3, output.size() - at))) continue;
        char figure[8];
        std::snprintf(figure, sizeof figure, "%2d", reader.Percent());
        read.push_back(figure);
    }
    EXPECT_EQ(read, c.figures);
}

INSTANTIATE_TEST_SUITE_P(Table, Progress, testing::ValuesIn(kProgress));

// A pack of three files: each file's result line, as the repacker prints it
// natively or as the Windows console's code page shows it, and the share of
// each file in the whole; other lines pass.
TEST(ProgressReader, ReadsEachFilesResultAndGivesEachFileItsShare) {
    const std::string lines[] = {"更新中\t50%\r", std::string(kRepackDoneLabel) + "mainData\r\n",
                                 "更新中\t50%\r", "mainData: the backup could not be read\r\n",
                                 std::string(kRepackFailedLabel936) + "level1\r\n", "更新中\t100%\r",
                                 std::string(kRepackDoneLabel936) + "sharedassets0.assets\r\n"};
    const int overall[] = {16, 33, 50, 66, 100, 100};
    RepackProgressReader reader;
    std::vector<int> read;
    for (const std::string& line : lines)
        if (reader.Add(line.data(), line.size())) read.push_back(reader.OverallPercent(3));
    EXPECT_EQ(read, std::vector<int>(std::begin(overall), std::end(overall)));
    ASSERT_EQ(reader.Results().size(), 3u);
    EXPECT_TRUE(reader.Results()[0].done);
    EXPECT_EQ(reader.Results()[0].fileName, "mainData");
    EXPECT_FALSE(reader.Results()[1].done);
    EXPECT_EQ(reader.Results()[1].fileName, "level1");
    EXPECT_TRUE(reader.Results()[2].done);
    EXPECT_EQ(reader.Results()[2].fileName, "sharedassets0.assets");
}

// ---- Failures part-way: the run reports failure, closes what it opened, prints nothing of its own ----

enum FaultyRole { kBackup, kAsset, kReplacement };

struct FailureCase {
    std::string name;
    FaultyRole role;
    void (*arm)(FaultyFile&, const BuiltFile&);
    Replacements files;
    std::string reason;  // how the reason begins: the file by its role and name
    std::string cause;   // a part of the cause
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class RunFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(RunFailure, IsReported) {
    const FailureCase& c = GetParam();
    BuiltFile built = SampleAssetFile();
    FaultyFile faulty;
    c.arm(faulty, built);
    RebuildFiles use;
    (c.role == kBackup ? use.backup : c.role == kAsset ? use.asset : use.replacement) = &faulty;

    RebuildResult run = Rebuild(built.bytes, c.files, true, use);
    EXPECT_NE(run.result, 0);
    EXPECT_EQ(run.error.substr(0, c.reason.size()), c.reason) << run.error;
    EXPECT_NE(run.error.find(c.cause), std::string::npos) << run.error;
    EXPECT_FALSE(run.replacementLeftOpen);
    EXPECT_EQ(WithoutProgress(run.console), "");
}

const Replacements kWholeObject = {{"4_type_21", ToBytes("whole")}};
const Replacements kTextBox = {{"txt.txtbox", ToBytes("\xEF\xBB\xBFnew[3d12345678")}};

// The rebuild names its files as the driver passes them: "<folder>/resources.assets_bak" and so on.
const std::string kBackupNamed = "the backup ", kAssetNamed = "the asset file ",
                  kReplacementNamed = "the replacement file ", kTextBoxNamed = "the text-box file ";

const FailureCase kFailures[] = {
    {"disk full at the first byte", kAsset, [](FaultyFile& f, const BuiltFile&) { f.writeLimit = 0; }, {},
     kAssetNamed, "resources.assets: it could not be written: the disk is full"},
    {"disk full in the data area", kAsset, [](FaultyFile& f, const BuiltFile&) { f.writeLimit = 50; },
     SampleReplacements(), kAssetNamed, "the disk is full"},
    {"disk full while the metadata is written", kAsset,
     [](FaultyFile& f, const BuiltFile& b) { f.writeLimit = b.bytes.size() - b.dataOffset + 10; }, {}, kAssetNamed,
     "the disk is full"},
    {"seek on the asset file fails", kAsset, [](FaultyFile& f, const BuiltFile&) { f.failSeek = true; }, {}, kAssetNamed,
     "the file position could not be set"},
    {"backup read comes up one byte short", kBackup, [](FaultyFile& f, const BuiltFile&) { f.readShortBy = 1; }, {},
     kBackupNamed, "resources.assets_bak: it could not be read in full"},
    // The objects are read as the walk reaches them: a read error there fails the pack too.
    {"backup read fails among unchanged objects", kBackup,
     [](FaultyFile& f, const BuiltFile& b) { f.failReadsPast = b.dataOffset + 10; }, {}, kBackupNamed,
     "resources.assets_bak: it could not be read: "},
    {"backup read fails among replaced objects", kBackup,
     [](FaultyFile& f, const BuiltFile& b) { f.failReadsPast = b.dataOffset + 10; }, SampleReplacements(), kBackupNamed,
     "resources.assets_bak: it could not be read: "},
    {"backup of 4 GiB", kBackup,
     [](FaultyFile& f, const BuiltFile&) { f.overrideLength = true; f.length = 0x100000000ull; }, {}, kBackupNamed,
     "it is 4 GiB or larger"},
    {"replacement file seen but cannot be opened", kReplacement,
     [](FaultyFile& f, const BuiltFile&) { f.failOpen = true; }, kWholeObject, kReplacementNamed,
     "4_type_21: it could not be opened"},
    {"replacement file read comes up short", kReplacement,
     [](FaultyFile& f, const BuiltFile&) { f.readShortBy = 1; }, kWholeObject, kReplacementNamed,
     "4_type_21: it could not be read in full"},
    {"replacement file of 4 GiB", kReplacement,
     [](FaultyFile& f, const BuiltFile&) { f.overrideLength = true; f.length = 0x100000000ull; }, kWholeObject,
     kReplacementNamed, "4_type_21: it is 4 GiB or larger"},
    {"texture file read comes up short", kReplacement, [](FaultyFile& f, const BuiltFile&) { f.readShortBy = 1; },
     {{"1_InGamePopup.dds", DdsFile(1, 1, Bytes(4, 9))}}, kReplacementNamed, "1_InGamePopup.dds: it could not be read"},
    {"text file read comes up short", kReplacement, [](FaultyFile& f, const BuiltFile&) { f.readShortBy = 1; },
     {{"0_common.xml", ToBytes("text")}}, kReplacementNamed, "0_common.xml: it could not be read in full"},
    {"text-box file seen but cannot be opened", kReplacement,
     [](FaultyFile& f, const BuiltFile&) { f.failOpen = true; }, kTextBox, kTextBoxNamed, "txt.txtbox: it could not be opened"},
    {"text-box file read comes up short", kReplacement,
     [](FaultyFile& f, const BuiltFile&) { f.readShortBy = 1; }, kTextBox, kTextBoxNamed,
     "txt.txtbox: it could not be read in full"},
    {"text-box file seek fails", kReplacement, [](FaultyFile& f, const BuiltFile&) { f.failSeek = true; }, kTextBox,
     kTextBoxNamed, "txt.txtbox: it could not be read: the file position could not be set"},
};

INSTANTIATE_TEST_SUITE_P(Table, RunFailure, testing::ValuesIn(kFailures));

}  // namespace
