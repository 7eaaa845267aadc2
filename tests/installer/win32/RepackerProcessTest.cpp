// Starting the repacker from the file the installation holds and waiting for
// its end, with a stand-in program that sleeps, prints the repacker's progress
// texts and exits with a chosen code; then removing its executable.
#include "CFile.h"
#include "DeleteFileRetried.h"
#include "HeldProgram.h"
#include "RepackerProcess.h"
#include "StepsTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

namespace {
// What the wait passed on: the percentages, and how often it let the window run.
class RecordedWatcher : public RepackerWatcher {
public:
    void RepackerAdvanced(int percent) override { percents.push_back(percent); }
    void WhileRepackerRuns() override { ++turns; }
    std::vector<int> percents;
    int turns = 0;
};

class RepackerProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        exe = scratch / L"Ostrak.exe";
        sleeper = ReadTextFile(ProgramFolder() + L"\\sleeper.exe");
        ASSERT_NE(sleeper, "(missing)") << "sleeper.exe beside the tests";
    }
    // Writes the program as the extraction does, through the hold's own
    // writing handle; crc is what the archive records for the bytes.
    static bool WriteAndHold(HeldProgram& program, const std::string& bytes, uint32_t crc) {
        CFile file;
        if (!program.OpenForWriting(file)) return false;
        file.Write(bytes.data(), UINT(bytes.size()));
        return program.HoldWritten(file, crc);
    }
    // The same, with the archive's CRC-32 of its bytes.
    static bool Hold(HeldProgram& program, const std::string& bytes) {
        return WriteAndHold(program, bytes, ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    }

    ScratchFolder scratch;
    CStringW exe;
    std::string sleeper;
};

TEST_F(RepackerProcessTest, WaitsUntilTheRunEndsTakesItsResultAndPassesItsProgressOn) {
    struct Case {
        const wchar_t* arguments;
        bool succeeded;
    } cases[] = {{L"1000 0", true}, {L"1000 1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        HeldProgram program(exe);
        ASSERT_TRUE(Hold(program, sleeper));
        RepackerProcess repacker;
        RecordedWatcher watcher;
        ASSERT_TRUE(repacker.Start(program, c.arguments));
        EXPECT_FALSE(program.IsHeld()) << "let go once started";
        DWORD started = ::GetTickCount();
        repacker.WaitUntilEnded(watcher);
        DWORD took = ::GetTickCount() - started;
        EXPECT_GE(took, 900u);
        EXPECT_EQ(repacker.Succeeded(), c.succeeded);
        // Ten texts a tenth of the run apart: each passed on as it arrives,
        // though on a busy machine two may arrive together (the later counts).
        ASSERT_FALSE(watcher.percents.empty());
        EXPECT_EQ(watcher.percents.back(), 100);
        EXPECT_GE(watcher.percents.size(), 5u);
        for (size_t i = 0; i < watcher.percents.size(); ++i) {
            EXPECT_EQ(watcher.percents[i] % 10, 0);
            if (i > 0) {
                EXPECT_GT(watcher.percents[i], watcher.percents[i - 1]);
            }
        }
        // The window gets its turn at least every look interval (100 ms), with room for a slow machine.
        EXPECT_GE(watcher.turns, int(took / 100 / 2));
        ASSERT_TRUE(DeleteFileRetried(exe));
    }
}

// The executable can be moved away while it runs; the wait must still last
// until the run is over.
TEST_F(RepackerProcessTest, AnExecutableMovedAwayStillEndsTheWaitOnlyWithTheRun) {
    HeldProgram program(exe);
    ASSERT_TRUE(Hold(program, sleeper));
    RepackerProcess repacker;
    RecordedWatcher watcher;
    ASSERT_TRUE(repacker.Start(program, L"1500 0"));
    ::Sleep(200);
    ASSERT_TRUE(::MoveFileW(exe, scratch / L"moved.exe"));
    DWORD moved = ::GetTickCount();
    repacker.WaitUntilEnded(watcher);
    EXPECT_GE(::GetTickCount() - moved, 1000u);
    EXPECT_TRUE(repacker.Succeeded());
}

TEST_F(RepackerProcessTest, AProgramThatCannotStartIsNotASuccessAndTheWaitEndsAtOnce) {
    struct Case {
        const char* what;
        bool notAProgram;
    } cases[] = {{"never written", false}, {"not a program", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldProgram program(exe);
        if (c.notAProgram) {
            ASSERT_TRUE(Hold(program, "this is not a program"));
        }
        RepackerProcess repacker;
        RecordedWatcher watcher;
        EXPECT_FALSE(repacker.Start(program, L"0 0"));
        DWORD started = ::GetTickCount();
        repacker.WaitUntilEnded(watcher);
        EXPECT_LT(::GetTickCount() - started, 1000u);
        EXPECT_FALSE(repacker.Succeeded());
        program.Release();
        ::DeleteFileW(exe);
    }
}

// The hold shares reading only; the CRC check tells bytes that are not the
// archive's, which is what a change slipped in while the hold passed from
// the writing handle to the reading one would look like.
TEST_F(RepackerProcessTest, TheHeldFileIsCheckedAgainstTheArchivesChecksum) {
    HeldProgram program(exe);
    ASSERT_TRUE(WriteAndHold(program, sleeper, 0x12345678));
    EXPECT_FALSE(program.IsUnchanged());
    ASSERT_TRUE(Hold(program, sleeper));
    EXPECT_TRUE(program.IsUnchanged());
    EXPECT_EQ(ReadTextFile(exe), sleeper);
    HANDLE writer = ::CreateFileW(exe, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) ::CloseHandle(writer);
    program.Release();
    EXPECT_TRUE(::DeleteFileW(exe)) << "let go";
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
        HeldProgram program(exe);
        ASSERT_TRUE(Hold(program, sleeper));
        ::SetFileAttributesW(exe, c.attributes);
        RepackerProcess repacker;
        RecordedWatcher watcher;
        ASSERT_TRUE(repacker.Start(program, L"100 0"));
        repacker.WaitUntilEnded(watcher);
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
        ::DeleteFileW(exe);
    }
}
}  // namespace
