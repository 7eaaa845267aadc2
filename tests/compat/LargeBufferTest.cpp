// Buffers for bulk reads: large pages are a preference, never a condition.
#include "LargeBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LargeBuffer, HoldsWhatIsWrittenAtEverySize) {
    for (size_t size : {size_t(0), size_t(1), size_t(4096), size_t(1) << 20, (size_t(3) << 20) + 5}) {
        LargeBuffer buffer;
        ASSERT_TRUE(buffer.Allocate(size)) << size;
        EXPECT_EQ(buffer.Size(), size);
        if (size > 0) {
            std::memset(buffer.Data(), 0xA5, size);
            EXPECT_EQ(buffer.Data()[size - 1], 0xA5);
        }
    }
}

// The sanitizers reserve address space of their own, so a limit on it says
// nothing there.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {
// The address space the process has mapped now, in bytes.
size_t MappedBytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return size_t(pages) * 4096;
}

// In a child process: under a limit that leaves room for the buffer but not
// for a range aligned to large pages (which takes twice its size), the buffer
// is still given, in ordinary memory.
void AllocateUnderATightLimit() {
    const size_t size = (size_t(3) << 20) / 2;  // 1.5 MiB: large pages would be tried
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = MappedBytes() + (size_t(5) << 19);  // 2.5 MiB more
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
    void* aligned = nullptr;
    if (posix_memalign(&aligned, size_t(2) << 20, size_t(2) << 20) == 0) std::exit(4);  // the limit bites
    LargeBuffer buffer;
    if (!buffer.Allocate(size)) std::exit(1);
    std::memset(buffer.Data(), 1, size);
    std::exit(0);
}
}  // namespace

TEST(LargeBufferDeathTest, FallsBackToOrdinaryMemoryWhenLargePagesAreRefused) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(AllocateUnderATightLimit(), testing::ExitedWithCode(0), "");
}
#endif
