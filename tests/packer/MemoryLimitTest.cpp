// What the rebuild holds in memory, seen from a process whose address space is
// limited: a rule that loads more of an object than it writes back fails there.
#include "AddressSpaceLimit.h"
#include "ConsoleProgress.h"
#include "Repack.h"
#include "RuleHarness.h"

#include <gtest/gtest.h>

#ifdef OSTRAK_HAS_ADDRESS_SPACE_LIMIT
#include <cstdlib>

namespace {
// Rebuilds the backup with a replacement folder in a process that may map
// only headroom bytes more, and exits with the rebuild's result.
void RebuildWithHeadroom(const std::string& folder, size_t headroom) {
    const std::string backupPath = folder + "/resources.assets_bak";
    const std::string assetPath = folder + "/resources.assets";
    const std::string unpak = folder + "/resources.assets_unpak/";
    CFile backup, asset, replacement;
    if (!backup.Open(backupPath.c_str(), CFile::modeRead) ||
        !asset.Open(assetPath.c_str(), CFile::modeCreate | CFile::modeReadWrite))
        std::exit(3);
    DiskLookup disk;
    ConsoleProgress progress;
    RepackWalk walk(backup, asset, replacement, RepackPaths{backupPath.c_str(), assetPath.c_str(), unpak.c_str()}, disk,
                    progress);
    if (!LimitAddressSpace(headroom)) std::exit(4);
    std::exit(walk.Run());
}
}  // namespace

// The stored object is made in the test, not when the cases are listed: every
// test of the program would pay for it otherwise.
struct LimitCase {
    const char* name;
    int32_t typeId;
    Bytes (*stored)();
    Replacements files;
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

Bytes Large() { return Bytes(32u << 20, 0x41); }  // far more than the limit leaves room for
Bytes NameLengthThatCannotFit() { return Concat({U32(0x7FFFFFF0), Large()}); }
Bytes LargeText() {
    const Bytes large = Large();
    return TextAssetData("big", std::string(large.begin(), large.end()));
}
Bytes ShaderWithLargeFields() { return Concat({ShaderData("s", "code"), Large()}); }
Bytes TextBoxWithLargeTail() { return TextBoxData("old", Large()); }

std::vector<LimitCase> LimitCases() {
    return {
        // Nothing beyond the length is loaded to find that it cannot fit.
        {"a name length that cannot fit", 49, NameLengthThatCannotFit, {{"0_.xml", ToBytes("new")}}},
        // Of a replaced text only its name and the two lengths are read.
        {"a text asset of 32 MiB replaced by 5 bytes", 49, LargeText, {{"0_big.xml", ToBytes("short")}}},
        {"a shader with 32 MiB of fields after its path name", 48, ShaderWithLargeFields,
         {{"0_s.code", ToBytes("new code")}}},
        {"a text box with 32 MiB after its text", -1, TextBoxWithLargeTail,
         {{"txt.txtbox", Concat({Bytes{0xEF, 0xBB, 0xBF}, ToBytes("new[3dxxxxxxxx")})}}},
    };
}

class RebuildMemoryDeathTest : public testing::TestWithParam<LimitCase> {};

// The rebuild under the limit gives the same file as without it.
TEST_P(RebuildMemoryDeathTest, HoldsNoStoredObjectWhole) {
    testing::FLAGS_gtest_death_test_style = "fast";  // a fork: the parent reads what the child wrote
    const LimitCase& c = GetParam();
    TempFolder folder;
    Bytes backup;
    {
        SerializedFileBuilder builder;
        builder.AddObject(c.typeId, c.stored()).AddObject(21, Bytes{1, 2, 3});
        backup = builder.Build().bytes;
    }
    WriteFileBytes(folder.File("resources.assets_bak"), backup);
    MakeFolder(folder.File("resources.assets_unpak"));
    for (const auto& file : c.files) WriteFileBytes(folder.File("resources.assets_unpak") + "/" + file.first, file.second);

    EXPECT_EXIT(RebuildWithHeadroom(folder.Path(), 8u << 20), testing::ExitedWithCode(0), "");
    const RebuildResult unlimited = Rebuild(backup, c.files);
    ASSERT_EQ(unlimited.result, 0) << unlimited.error;
    EXPECT_TRUE(ReadFileBytes(folder.File("resources.assets")) == unlimited.output);
}

INSTANTIATE_TEST_SUITE_P(Table, RebuildMemoryDeathTest, testing::ValuesIn(LimitCases()));
#endif
