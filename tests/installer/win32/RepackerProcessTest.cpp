// Starting the repacker and waiting for its end, with a stand-in program that
// sleeps and exits with a chosen code.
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

    TempFolder scratch{"qimbal-steps"};
    CStringW exe;
};

TEST_F(RepackerProcessTest, WaitsUntilTheRunEndsThenTheExecutableIsGone) {
    struct Case {
        const wchar_t* parameters;
        bool succeeded;
    } cases[] = {{L"600 0", true}, {L"600 1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        ASSERT_TRUE(::CopyFileW(ProgramFolder() + L"\\sleeper.exe", exe, FALSE));
        RepackerProcess repacker;
        ASSERT_TRUE(repacker.Start(exe, c.parameters));
        DWORD started = ::GetTickCount();
        repacker.WaitUntilEnded(exe);
        EXPECT_GE(::GetTickCount() - started, 500u);
        EXPECT_FALSE(Exists(exe));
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
    repacker.WaitUntilEnded(exe);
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
        repacker.WaitUntilEnded(exe);
        EXPECT_FALSE(repacker.Succeeded());
        EXPECT_FALSE(Exists(exe));
    }
}
}  // namespace
