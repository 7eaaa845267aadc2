// Buffers for bulk reads: large pages are a preference, never a condition.
#include "AddressSpaceLimit.h"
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

#ifdef OSTRAK_HAS_ADDRESS_SPACE_LIMIT
#include <cstdlib>

namespace {
// In a child process: under a limit that leaves room for the buffer but not
// for a range aligned to large pages (which takes twice its size), the buffer
// is still given, in ordinary memory.
void AllocateUnderATightLimit() {
    const size_t size = (size_t(3) << 20) / 2;  // 1.5 MiB: large pages would be tried
    if (!LimitAddressSpace(size_t(5) << 19)) std::exit(3);  // 2.5 MiB more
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
