// Starting the repacker and waiting for its end, with a stand-in program that
// sleeps and exits with a chosen code; then removing its executable.
#include "DeleteFileRetried.h"
#include "RepackerProcess.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>

namespace {
class RepackerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        exe = scratch / L"Ostrak.exe";
        ASSERT_TRUE(::CopyFileW(ProgramFolder() + L"\\sleeper.exe", exe, FALSE)) << "sleeper.exe beside the tests";
    }

    ScratchFolder scratch;
    CStringW exe;
};

TEST_F(RepackerProcessTest, WaitsUntilTheRunEndsAndTakesItsResult) {
    struct Case {
        const wchar_t* parameters;
        bool succeeded;
    } cases[] = {{L"600 0", true}, {L"600 1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        RepackerProcess repacker;
        ASSERT_TRUE(repacker.Start(exe, c.parameters));
        DWORD started = ::GetTickCount();
        repacker.WaitUntilEnded();
        EXPECT_GE(::GetTickCount() - started, 500u);
        EXPECT_EQ(repacker.Succeeded(), c.succeeded);
    }
}

// The executable can be moved away while it runs; the wait must still last
// until the run is over.
TEST_F(RepackerProcessTest, AnExecutableMovedAwayStillEndsTheWaitOnlyWithTheRun) {
    RepackerProcess repacker;
    ASSERT_TRUE(repacker.Start(exe, L"1500 0"));
    ::Sleep(200);
    ASSERT_TRUE(::MoveFileW(exe, scratch / L"moved.exe"));
    DWORD moved = ::GetTickCount();
    repacker.WaitUntilEnded();
    EXPECT_GE(::GetTickCount() - moved, 1000u);
    EXPECT_TRUE(repacker.Succeeded());
}

TEST_F(RepackerProcessTest, AProgramThatCannotStartIsNotASuccessAndTheWaitEndsAtOnce) {
    struct Case {
        const char* what;
        bool notAProgram;
    } cases[] = {{"missing", false}, {"not a program", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileW(exe);
        if (c.notAProgram) WriteTextFile(exe, "this is not a program");
        RepackerProcess repacker;
        EXPECT_FALSE(repacker.Start(exe, L"0 0"));
        DWORD started = ::GetTickCount();
        repacker.WaitUntilEnded();
        EXPECT_LT(::GetTickCount() - started, 1000u);
        EXPECT_FALSE(repacker.Succeeded());
    }
}

// After the run the executable is deleted: at once when nothing holds it, also
// when it is read-only; when another program holds it (a virus scanner), the
// attempts stop after a bounded time and the file stays.
TEST_F(RepackerProcessTest, TheExecutableGoesAfterTheRunOrIsLeftAfterBoundedAttempts) {
    const DWORD allAttemptsMs = (kDeleteAttempts - 1) * kDeleteIntervalMs;
    struct Case {
        const char* what;
        DWORD attributes;
        bool held;
        bool gone;
    } cases[] = {
        {"nothing holds it", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false, true},
        {"read-only", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false, true},
        {"held by another program", FILE_ATTRIBUTE_HIDDEN, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(::CopyFileW(ProgramFolder() + L"\\sleeper.exe", exe, FALSE));
        ::SetFileAttributesW(exe, c.attributes);
        RepackerProcess repacker;
        ASSERT_TRUE(repacker.Start(exe, L"100 0"));
        repacker.WaitUntilEnded();
        HANDLE holder = c.held ? ::CreateFileW(exe, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                               : INVALID_HANDLE_VALUE;
        ASSERT_EQ(holder != INVALID_HANDLE_VALUE, c.held);

        DWORD started = ::GetTickCount();
        EXPECT_EQ(DeleteFileRetried(exe), c.gone);
        DWORD took = ::GetTickCount() - started;
        EXPECT_EQ(!Exists(exe), c.gone);
        if (!c.gone) {
            EXPECT_EQ(Attributes(exe) & c.attributes, c.attributes) << "a file that stays keeps its attributes";
        }
        if (c.gone) {
            EXPECT_LT(took, 1000u);
        } else {
            EXPECT_GE(took, allAttemptsMs);
            EXPECT_LT(took, 3 * allAttemptsMs);
        }
        EXPECT_TRUE(repacker.Succeeded());
        if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
        ::SetFileAttributesW(exe, FILE_ATTRIBUTE_NORMAL);
    }
}
}  // namespace
