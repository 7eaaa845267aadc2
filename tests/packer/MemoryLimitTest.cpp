// What the rebuild holds in memory, seen from a process whose address space is
// limited: a rule that loaded more of an object than it needs fails there.
#include "ConsoleProgress.h"
#include "Repack.h"
#include "RuleHarness.h"

#include <gtest/gtest.h>

// The sanitizers reserve address space of their own, and Windows has no such
// limit to set.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {
size_t MappedBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return size_t(pages) * 4096;
}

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
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = MappedBytes() + headroom;
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(4);
    std::exit(walk.Run());
}
}  // namespace

// An object whose name length says more than it holds is copied unchanged;
// nothing beyond the length is loaded to find that out.
TEST(RebuildMemoryDeathTest, ANameLengthThatCannotFitLoadsNothingMore) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    TempFolder folder;
    {
        SerializedFileBuilder builder;
        builder.AddObject(49, Concat({U32(0x7FFFFFF0), Bytes(64u << 20, 0x41)}));  // a text asset of 64 MiB
        WriteFileBytes(folder.File("resources.assets_bak"), builder.Build().bytes);
    }
    MakeFolder(folder.File("resources.assets_unpak"));
    WriteFileBytes(folder.File("resources.assets_unpak") + "/0_.xml", ToBytes("new"));
    EXPECT_EXIT(RebuildWithHeadroom(folder.Path(), 16u << 20), testing::ExitedWithCode(0), "");
}
#endif
