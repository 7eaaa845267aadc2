// The command line and the menu: which mode each start selects, and what it
// prints and touches.
#include "PackerRun.h"

#include <gtest/gtest.h>

namespace {

// The test checks kNothingTouched and kReportedOnly the same way: the asset file keeps its bytes
// and no backup appears. Only the expected console text and exit code tell the two apart.
enum Outcome { kNothingTouched, kPacked, kReportedOnly };

struct StartCase {
    std::string name;
    std::vector<std::string> args;  // "GAME" stands for the game's asset file argument
    std::string input;
    std::string expectedConsole;    // without progress texts
    Outcome outcome;
    int exitCode;
};

std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.name; }

class Start : public testing::TestWithParam<StartCase> {};

TEST_P(Start, SelectsItsMode) {
    const StartCase& c = GetParam();
    const Bytes original = SampleAssetFile().bytes;
    // Must come before the run: the constructor makes its temporary folder the current one, and
    // the path put in for "GAME" is relative to it.
    GameFolder game(original, SampleReplacements());
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(arg == "GAME" ? game.Argument() : arg);

    PackerRun run = RunPacker(args, c.input);
    EXPECT_EQ(WithoutProgress(run.console), c.expectedConsole);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.outcome == kPacked) {
        // A pack has to leave the old bytes in the backup and different ones in the asset file, so
        // a backup made after the rewrite would fail here.
        EXPECT_TRUE(ReadFileBytes(game.Backup()) == original);
        EXPECT_FALSE(ReadFileBytes(game.Asset()) == original);
    } else {
        EXPECT_TRUE(ReadFileBytes(game.Asset()) == original);
        EXPECT_FALSE(PathExists(game.Backup()));
    }
}

// Both strings must stay above kStarts. Globals of one file are initialized in the order they are
// defined, and the table copies these while it is built.
const std::string kMenuText = Expected(kMenu);
const std::string kDoneLine = Expected(kDone) + "resources.assets" + kLineEnd;

// One failed file does not stop the batch. With "-IN", "GAME" and input "2", the menu comes first,
// then a failure line for "-IN", then the done line for the game's file: the asset is packed, yet
// the exit code is 1. With input "0" neither argument is tried, so the code stays 0.
const StartCase kStarts[] = {
    {"no arguments", {}, "2\n", Expected(kNoArguments) + kLineEnd, kNothingTouched, 0},
    {"-in with no file", {"-in"}, "2\n", "", kNothingTouched, 0},
    {"-out with no file", {"-out"}, "2\n", "", kNothingTouched, 0},
    {"-in packs without asking", {"-in", "GAME"}, "", kDoneLine, kPacked, 0},
    {"-out only reports", {"-out", "GAME"}, "", kDoneLine, kReportedOnly, 0},
    {"menu: 2 packs", {"GAME"}, "2\n", kMenuText + kDoneLine, kPacked, 0},
    {"menu: 2 after blanks and empty lines", {"GAME"}, "  \n\n \t 2\n", kMenuText + kDoneLine, kPacked, 0},
    {"menu: 2 without a line end", {"GAME"}, "2", kMenuText + kDoneLine, kPacked, 0},
    {"menu: only the first character counts", {"GAME"}, "21\n", kMenuText + kDoneLine, kPacked, 0},
    {"menu: 1 only reports", {"GAME"}, "1\n", kMenuText + kDoneLine, kReportedOnly, 0},
    {"menu: 0 ends", {"GAME"}, "0\n", kMenuText, kNothingTouched, 0},
    {"menu: 3 ends", {"GAME"}, "3\n", kMenuText, kNothingTouched, 0},
    {"menu: x ends", {"GAME"}, "x\n", kMenuText, kNothingTouched, 0},
    {"menu: 02 ends at the 0", {"GAME"}, "02\n", kMenuText, kNothingTouched, 0},
    {"menu: end of input ends", {"GAME"}, "", kMenuText, kNothingTouched, 0},
    {"menu: only blanks before the end ends", {"GAME"}, " \n\n", kMenuText, kNothingTouched, 0},
    {"-IN is no switch: menu, and it is the first file", {"-IN", "GAME"}, "2\n",
     kMenuText + Expected(kFailed) + "-IN" + kLineEnd + kDoneLine, kPacked, 1},
    {"/in is no switch: menu, and it is the first file", {"/in", "GAME"}, "2\n",
     kMenuText + Expected(kFailed) + "in" + kLineEnd + kDoneLine, kPacked, 1},
    {"-IN then 0 touches nothing", {"-IN", "GAME"}, "0\n", kMenuText, kNothingTouched, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, Start, testing::ValuesIn(kStarts));

}  // namespace
