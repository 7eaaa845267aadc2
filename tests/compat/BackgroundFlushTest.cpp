// A flush on a thread of its own: it runs while the caller goes on, and what
// it raises reaches the caller at Finish, never ending the program.
#include "BackgroundFlush.h"
#include "WriteBack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A flush that waits until the test lets it end, and may fail as a full disk does.
class HeldFlushFile : public CFile {
public:
    std::atomic<bool> started{false}, release{false}, done{false};
    std::atomic<int> flushes{0};
    bool fails = false;

    void Flush() override {
        ++flushes;
        started = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done = true;
        if (fails) throw new CFileException(CFileException::diskFull);
    }
};

bool WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

TEST(BackgroundFlush, RunsWhileTheCallerGoesOnAndFinishWaitsForIt) {
    HeldFlushFile file;
    BackgroundFlush flush(file);
    ASSERT_TRUE(WaitFor(file.started)) << "the flush did not start on its own";
    EXPECT_FALSE(file.done);
    file.release = true;
    flush.Finish();
    EXPECT_TRUE(file.done);
}

TEST(BackgroundFlush, AFailedFlushRaisesTheFilesExceptionAtFinish) {
    HeldFlushFile file;
    file.fails = true;
    file.release = true;
    BackgroundFlush flush(file);
    try {
        flush.Finish();
        ADD_FAILURE() << "a failed flush raised nothing";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::diskFull);
        e->Delete();
    }
}

// The pack leaves a flush unfinished when the rebuild it flushes goes unused.
TEST(BackgroundFlush, AFlushLeftUnfinishedIsWaitedForAndItsFailureDropped) {
    HeldFlushFile file;
    file.fails = true;
    {
        BackgroundFlush flush(file);
        ASSERT_TRUE(WaitFor(file.started));
        file.release = true;
    }
    EXPECT_TRUE(file.done);
}

#ifdef _WIN32
// Windows starts the writeback by a flush on a thread: one at a time, however
// often the writer asks, and a new one once the last has ended.
TEST(WriteBack, OnWindowsStartsOneFlushAtATime) {
    HeldFlushFile file;
    {
        WriteBack writeBack(file);
        writeBack.Start();
        ASSERT_TRUE(WaitFor(file.started));
        writeBack.Start();
        writeBack.Start();
        EXPECT_EQ(file.flushes, 1);
        file.release = true;
        ASSERT_TRUE(WaitFor(file.done));
        for (int i = 0; i < 5000 && file.flushes < 2; ++i) {
            writeBack.Start();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(file.flushes, 2);
    }
}
#endif

}  // namespace
