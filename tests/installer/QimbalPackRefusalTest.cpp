// What qimbal-pack refuses, each with the file and the cause and exit code 1,
// before it writes anything; and the names the installer cannot extract.
#include "AddressSpaceLimit.h"
#include "EntryName.h"
#include "PackCommands.h"
#include "PackFixture.h"
#include "PayloadLimits.h"
#include "WholeFile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>

namespace fs = std::filesystem;

namespace {
const uint16_t kMachineAmd64 = 0x8664, kFileDll = 0x2000;
const uint32_t kDiscardable = 0x02000000;
const char kReplacements[] = "/Brinefall_Data/resources.assets_unpak/";

// A copy of the program at from, changed by edit, at to.
std::string EditedProgram(const std::string& from, const std::string& to, const std::function<void(Bytes&)>& edit) {
    // The edit works on bytes in memory, so the source file keeps its content as long as to is
    // another path. Returning to lets a case use the call directly as an argument.
    Bytes bytes = ReadFileBytes(from);
    edit(bytes);
    WriteFileBytes(to, bytes);
    return to;
}

TEST_F(PackTest, RefusesWithTheFileAndTheCauseBeforeWritingAnything) {
    // Each case prepares the scratch folder and gives the arguments to run.
    struct Case {
        const char* what;
        // Runs after the case's fresh SetUp. It may add, remove or resize files in the scratch
        // folder before it returns the arguments, whose third element must be the output path.
        std::function<std::vector<std::string>()> prepare;
        std::string file;   // named in the message
        const char* cause;  // part of the message
    };
    // Paths under the scratch folder are taken when a case runs: each case has its own.
    auto table = [this] { return patch + kReplacements + "391_succes.xml"; };
    // 260 bytes as an entry name, which starts without the leading "/".
    std::string longName = std::string(260 - (std::strlen(kReplacements) - 1), 'n');
    // The position of the output matters: later cases replace args[2], and the loop reads args[2]
    // to check what happened to that file.
    auto pack = [this](const std::string& installerPath, const std::string& repackerPath) {
        return std::vector<std::string>{patch, "-o", output, "--installer", installerPath, "--repacker", repackerPath};
    };
    // Captures this, not the paths, so installer and repacker are read when a case calls it, after
    // SetUp has assigned them again.
    auto packWithPatch = [this, pack]() { return pack(installer, repacker); };
    // The lambdas capture locals by reference, so the table has to be used within this test. In
    // the 260-byte case the folder part of the entry name takes 38 bytes and the file name has 222
    // letters.
    const Case cases[] = {
        {"a missing font bundle", [&] { fs::remove(patch + "/External/Fonts.assetbundle"); return packWithPatch(); },
         "Fonts.assetbundle", "missing"},
        {"a missing text table", [&] { fs::remove(table()); return packWithPatch(); }, "391_succes.xml", "missing"},
        {"a name of 260 bytes",
         [&] { WriteFileBytes(patch + kReplacements + longName, {'x'}); return packWithPatch(); }, longName,
         "260 bytes long"},
        {"a name with a colon", [&] { WriteFileBytes(patch + kReplacements + "C:x.xml", {'x'}); return packWithPatch(); },
         "C:x.xml", "':'"},
        {"a name with a backslash",
         [&] { WriteFileBytes(patch + kReplacements + "..\\up.xml", {'x'}); return packWithPatch(); }, "up.xml",
         "'\\'"},
        {"case-only twins",
         [&] { WriteFileBytes(patch + kReplacements + "372_Common.xml", {'x'}); return packWithPatch(); },
         "372_Common.xml\" and \"Brinefall_Data/resources.assets_unpak/372_common.xml", "differ only in case"},
        {"a name ending in a dot",
         [&] { WriteFileBytes(patch + kReplacements + "9_a.xml.", {'x'}); return packWithPatch(); }, "9_a.xml.",
         "ends with a dot or a space"},
        {"a device name", [&] { WriteFileBytes(patch + kReplacements + "COM1.xml", {'x'}); return packWithPatch(); },
         "COM1.xml", "names a Windows device"},
        {"a file of 4 GiB",
         [&] {
             std::string big = patch + kReplacements + "400_big.xml";
             WriteFileBytes(big, {});
             // 2^32 is 4294967296 bytes, two more than the limit named in the message.
             fs::resize_file(big, uint64_t(1) << 32);  // sparse: nothing is read before the refusal
             return packWithPatch();
         },
         "400_big.xml", "holds at most 4294967294 bytes"},
        // The ZIP writer would add its 64-bit extension for this one.
        {"a file of 4 GiB less one byte",
         [&] {
             std::string big = patch + "/External/Fonts.assetbundle";
             // One byte over the limit, at the smallest size that must fail. The semicolon in the
             // expected text ties the figure to the file's own size, since the limit is printed as
             // a different number.
             fs::resize_file(big, kLargestEntry + 1);
             return packWithPatch();
         },
         "Fonts.assetbundle", "4294967295 bytes;"},
        {"a file the payload has no place for", [&] { WriteFileBytes(patch + "/readme.txt", {'x'}); return packWithPatch(); },
         "readme.txt", "no place"},
        {"a missing repacker", [&] { return pack(installer, work + "/none/Ostrak.exe"); }, "none/Ostrak.exe", "missing"},
        {"a repacker that is no program", [&] { return pack(installer, table()); }, "391_succes.xml",
         "not a Windows program"},
        {"a 64-bit repacker",
         [&] {
             // The machine type is the first field of the file header, right after the 4-byte
             // signature. Only this field changes, so the rest still describes a 32-bit program.
             return pack(installer, EditedProgram(repacker, work + "/Ostrak64.exe",
                                                  [](Bytes& b) { PutU16(b, PeHeaderAt(b) + 4, kMachineAmd64); }));
         },
         "Ostrak64.exe", "not a 32-bit Windows (x86) program"},
        {"a repacker that is a library",
         [&] {
             return pack(installer, EditedProgram(repacker, work + "/Ostrak.dll", [](Bytes& b) {
                 // The characteristics field lies 18 bytes into the file header, which puts it at
                 // 22 from the signature.
                 size_t at = PeHeaderAt(b) + 22;
                 // The library flag is added to the flags already there, so the refusal comes from
                 // that one bit and not from losing the others.
                 PutU16(b, at, uint16_t(b[at] | b[at + 1] << 8 | kFileDll));
             }));
         },
         "Ostrak.dll", "a library"},
        {"a window program as the repacker", [&] { return pack(installer, installer); }, "installer.exe",
         "not a console program"},
        {"a missing installer", [&] { return pack(work + "/none/Qimbal.exe", repacker); }, "none/Qimbal.exe", "missing"},
        {"an installer that is no program", [&] { return pack(table(), repacker); }, "391_succes.xml",
         "not a Windows program"},
        {"a program without resources", [&] { return pack(Fixture("bare.exe"), repacker); }, "bare.exe",
         "not our installer"},
        {"a program with resources but no payload", [&] { return pack(Fixture("foreign.exe"), repacker); },
         "foreign.exe", "no payload resource"},
        {"an installer with a section after its resources that it runs with",
         [&] {
             return pack(EditedProgram(installer, work + "/kept-reloc.exe",
                                       [](Bytes& b) {
                                           // A section header's flags are its last four bytes, at
                                           // 36 of 40. Clearing the discardable bit turns
                                           // relocations, which the loader may drop, into a
                                           // section the program keeps while running.
                                           size_t at = SectionHeaderAt(b, ".reloc") + 36;
                                           PutU32(b, at, GetU32(b, at) & ~kDiscardable);
                                       }),
                         repacker);
         },
         "kept-reloc.exe", "used while the program runs"},
        {"an installer whose resource table loops",
         [&] {
             return pack(EditedProgram(installer, work + "/loop.exe",
                                       [](Bytes& b) {
                                           // The root's first entry names the root as its subdirectory.
                                           size_t root = GetU32(b, SectionHeaderAt(b, ".rsrc") + 20);
                                           // The root directory has a 16-byte header, and the
                                           // second half of an entry is its target. The high bit
                                           // marks a subdirectory and the other bits are an offset
                                           // from the start of the resources, so 0x80000000 leads
                                           // back to the root.
                                           PutU32(b, root + 16 + 4, 0x80000000u);
                                       }),
                         repacker);
         },
         "loop.exe", "twice"},
        {"a signed installer",
         [&] {
             // In a 32-bit program the data directories begin 96 bytes into the optional header,
             // at 24 + 96 from the signature. Directory 4, at 8 bytes each, describes the
             // certificate table, and its size is 4 bytes in: any size but zero marks the file as
             // signed.
             return pack(EditedProgram(installer, work + "/signed.exe",
                                       [](Bytes& b) { PutU32(b, PeHeaderAt(b) + 24 + 96 + 4 * 8 + 4, 16); }),
                         repacker);
         },
         "signed.exe", "signed"},
        {"the input installer as the output",
         [&] {
             // The output exists here and is the same file as the installer under another
             // spelling, so comparing the two path strings would not find the clash. The loop's
             // byte comparison shows that the input survives.
             fs::copy_file(installer, output);
             return pack(work + "/out/../out/Qimbal.exe", repacker);
         },
         "Qimbal.exe", "is the input installer"},
        {"the repacker as the output",
         [&] {
             std::vector<std::string> args = packWithPatch();
             // Leads to the repacker by way of the out folder, again a different spelling of one
             // file.
             args[2] = work + "/out/../Ostrak.exe";
             return args;
         },
         "Ostrak.exe", "is the repacker"},
        {"an output inside the patch folder",
         [&] {
             std::vector<std::string> args = packWithPatch();
             // The patch folder is itself an input, and an output placed there would become one of
             // the files to pack.
             args[2] = patch + "/Qimbal.exe";
             return args;
         },
         "Qimbal.exe", "inside the patch folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Renewing the fixture by hand gives every case an untouched folder, so a file removed or
        // added by one case cannot cause the refusal seen in the next. The framework's own SetUp
        // and TearDown still run around the whole test.
        TearDown();
        SetUp();
        std::vector<std::string> args = c.prepare();
        // Taken after prepare, since a case may create the output itself, and before Run, so that
        // any change is the command's doing.
        Bytes outputBefore = fs::exists(args[2]) ? ReadFileBytes(args[2]) : Bytes();
        bool outputExisted = fs::exists(args[2]);

        EXPECT_EQ(Run(args), 1);
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        EXPECT_NE(err.find(c.cause), std::string::npos) << err;
        EXPECT_EQ(fs::exists(args[2]), outputExisted);
        if (outputExisted) {
            EXPECT_TRUE(ReadFileBytes(args[2]) == outputBefore);
        }
        // No partial file may stay beside the output either.
        EXPECT_FALSE(fs::exists(args[2] + ".part"));
    }
}

// The figures qimbal-pack refuses above, at and around each limit; the
// reason gives the size and the limit.
TEST(PayloadLimitsTest, RefusesAboveEachLimitWithTheFigure) {
    // The sizes beyond 32 bits would show a narrowed argument: 2^32 + 5 cut to 32 bits is 5, which
    // would be accepted.
    const struct {
        const char* what;
        bool (*check)(uint64_t, std::string&);
        uint64_t size;
        bool accepted;
    } cases[] = {
        {"an empty payload", CheckPayloadSize, 0, true},
        {"a payload of the limit", CheckPayloadSize, kLargestPayload, true},
        {"a payload a byte over the limit", CheckPayloadSize, kLargestPayload + 1, false},
        {"a payload of 2 GiB", CheckPayloadSize, uint64_t(2) << 30, false},
        {"a payload of 4 GiB and more", CheckPayloadSize, (uint64_t(1) << 32) + 5, false},
        {"an empty file", CheckEntrySize, 0, true},
        {"a file of the limit", CheckEntrySize, kLargestEntry, true},
        {"a file a byte over the limit", CheckEntrySize, kLargestEntry + 1, false},
        {"a file of 4 GiB", CheckEntrySize, uint64_t(1) << 32, false},
        {"a file of 64 GiB", CheckEntrySize, uint64_t(64) << 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(c.check(c.size, error), c.accepted);
        // The reason must be empty exactly when the size is accepted, so a caller can rely on
        // either sign.
        EXPECT_EQ(error.empty(), c.accepted) << error;
        if (c.accepted) continue;
        EXPECT_NE(error.find(std::to_string(c.size) + " bytes"), std::string::npos) << error;
        // The function pointer tells which limit the message has to quote, so the table needs no
        // column for it.
        uint64_t limit = c.check == CheckPayloadSize ? kLargestPayload : kLargestEntry;
        EXPECT_NE(error.find("at most " + std::to_string(limit) + " bytes"), std::string::npos) << error;
    }
}

#ifdef OSTRAK_HAS_ADDRESS_SPACE_LIMIT
// qimbal-pack in a process that may map only headroom bytes more, its
// messages on the process's own standard error; exits with its exit code.
void PackWithHeadroom(const std::vector<std::string>& args, size_t headroom) {
    // Converted before the limit is set, so that this copy does not use up headroom meant for the
    // command.
    std::vector<fs::path> paths(args.begin(), args.end());
    // Code 4 differs from both a refusal (1) and success (0), so a process whose limit could not
    // be set cannot pass for either.
    if (!LimitAddressSpace(headroom)) std::exit(4);
    std::exit(RunQimbalPack(paths, std::cout, std::cerr));
}

// Checks for a normal exit first: a process killed by a signal has no exit code, and must count as
// a crash and not as a refusal.
bool Refused(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 1; }

// googletest runs suites whose names end in DeathTest before the others, so their forks happen
// early in the process.
class PackMemoryDeathTest : public PackTest {};

// The payload and the new program are built whole in memory, where a 32-bit
// qimbal-pack.exe runs out below the payload's limit. Wherever the memory
// runs out, that is a refusal with the reason and nothing written; never a
// crash (an exception thrown through minizip's C code would be one).
TEST_F(PackMemoryDeathTest, RunningOutOfMemoryAnywhereIsARefusal) {
    testing::FLAGS_gtest_death_test_style = "fast";  // a fork: the parent then looks at the output folder
    WriteFileBytes(patch + "/External/Fonts.assetbundle", Noise(24u << 20));
    const std::vector<std::string> args{patch, "-o", output, "--installer", installer, "--repacker", repacker};
    // The steps move the point where memory runs out through the stages of packing. The shift
    // turns MiB into bytes, so 2 becomes 2097152.
    for (size_t mib : {2, 16, 32, 48, 64, 80, 96}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB of headroom");
        // The child must both exit with 1 and print a matching message. The second alternative
        // covers memory that runs out while an entry is being added to the archive.
        EXPECT_EXIT(PackWithHeadroom(args, mib << 20), Refused, "qimbal-pack: .*(memory|cannot add)");
        EXPECT_FALSE(fs::exists(output));
        EXPECT_FALSE(fs::exists(output + ".part"));
    }
    // With room, the same patch packs: the refusals were for memory alone.
    EXPECT_EXIT(PackWithHeadroom(args, size_t(512) << 20), testing::ExitedWithCode(0), "");
    // The child wrote this file to the shared disk, so it outlives the child. The reading checks
    // below need it.
    EXPECT_TRUE(fs::exists(output));

    // Reading it back runs out the same way, and --extract then writes nothing.
    const std::string into = work + "/extracted";
    for (size_t mib : {2, 16, 32}) {
        SCOPED_TRACE(std::to_string(mib) + " MiB of headroom to read it back");
        EXPECT_EXIT(PackWithHeadroom({"--list", output}, mib << 20), Refused, "qimbal-pack: .*memory");
        EXPECT_EXIT(PackWithHeadroom({"--extract", output, into}, mib << 20), Refused, "qimbal-pack: .*memory");
        // Not even the target folder may exist, so the archive has to be read before anything is
        // created.
        EXPECT_FALSE(fs::exists(into));
    }
}
#endif

// Cut short anywhere in its headers or sections, an installer is refused with
// a reason; nothing is read past its end.
TEST_F(PackTest, TruncatedInstallersAreRefused) {
    // The cuts are made in a freshly packed program and not in the fixture, so the resources being
    // cut hold a real payload.
    ASSERT_EQ(PackInto(output), 0) << err;
    Bytes whole = ReadFileBytes(output);
    size_t pe = PeHeaderAt(whole), rsrcHeader = SectionHeaderAt(whole, ".rsrc");
    // In a section header the size of the data in the file is at 16 and its offset in the file at
    // 20.
    size_t rsrc = GetU32(whole, rsrcHeader + 20), rsrcSize = GetU32(whole, rsrcHeader + 16);
    size_t relocHeader = SectionHeaderAt(whole, ".reloc");
    size_t relocEnd = GetU32(whole, relocHeader + 20) + GetU32(whole, relocHeader + 16);
    // The cuts fall inside the field at 0x3C, the signature, the optional header, the section
    // table and the resources. The last one drops a single byte of .reloc, so a loss after the
    // resources must be noticed too.
    const size_t cuts[] = {0,        1,          0x3C + 2,          pe + 2,      pe + 24 + 10, pe + 24 + 100,
                           rsrcHeader + 10, rsrc - 1, rsrc + 20, rsrc + 200, rsrc + rsrcSize / 2, relocEnd - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        std::string cutInstaller = work + "/cut.exe";
        WriteFileBytes(cutInstaller, Bytes(whole.begin(), whole.begin() + long(cut)));
        EXPECT_EQ(Run({"--list", cutInstaller}), 1);
        EXPECT_NE(err.find("cut.exe: "), std::string::npos) << err;
    }
}

// Wrong arguments give 2, apart from the 1 of a refusal, so a script can tell a bad command line
// from bad input.
TEST_F(PackTest, MisuseShowsTheUsage) {
    const std::vector<std::vector<std::string>> misuses = {
        {}, {patch}, {patch, "-o"}, {patch, "-o", output, "--colour", "red"}, {"--list"}, {"--extract", output},
    };
    for (const auto& args : misuses) {
        EXPECT_EQ(Run(args), 2);
        EXPECT_NE(err.find("usage: qimbal-pack"), std::string::npos) << err;
    }
}

TEST(EntryNameTest, AcceptsOnlyNamesTheInstallerExtractsInsideTheGameFolder) {
    // The pairs mark the edges of the rules: 259 bytes pass and 260 fail, and dots inside a part
    // pass while a part of only dots or ending in one fails. Device names count in any case and
    // with an extension, even after a space, but only as the whole stem, so CONSOLE.xml and com10
    // pass.
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"Brinefall_Data/resources.assets_unpak/372_common.xml", true},
        {"External/", true},
        {"a..b/c...xml", true},
        {std::string(259, 'n'), true},
        {std::string(260, 'n'), false},
        {"", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"/etc/x", false},
        {"C:/x", false},
        {"C:x", false},
        {"a\\..\\..\\x", false},
        {"table?.xml", false},
        {"tab\tle.xml", false},
        {"\xE6\xB1\x89.xml", false},  // UTF-8, which the player's code page would read otherwise
        {"a//b", false},
        {"./a", false},
        {"a./b", false},
        {"a/b ", false},
        {"CON", false},
        {"External/nul.txt", false},
        {"com1 .xml", false},
        {"Lpt9/x", false},
        {"CONOUT$", false},
        {"CONSOLE.xml", true},
        {"com10", true},
        {"x:stream", false},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(CheckEntryName(c.name, reason), c.accepted) << c.name;
        // Every refusal must carry a reason, and an accepted name must leave none.
        EXPECT_EQ(reason.empty(), c.accepted) << c.name;
    }
}

TEST(EntryNameTest, RefusesNamesThatLandOnOneFileWithBothNames) {
    // Names clash by their path without regard to case. Parents that are only implied may be
    // shared, as in A/x.xml and a/y.xml, but one path cannot be both file and folder, whichever
    // comes first: y/Z as a file clashes with the folder that Y/z/w.xml needs.
    const struct {
        const char* what;
        std::vector<std::string> names;
        const char* first;  // both named in the reason; none when accepted
        const char* second;
    } cases[] = {
        {"the shipped layout", {"External/", "External/Fonts.assetbundle", "Brinefall_Data/", "Brinefall_Data/Ostrak.exe"},
         nullptr, nullptr},
        {"folders that differ in case only as parents", {"A/x.xml", "a/y.xml"}, nullptr, nullptr},
        {"a name and the folder entry it lies in", {"a/", "a/b"}, nullptr, nullptr},
        {"case-only twins", {"u/372_common.xml", "u/372_Common.xml"}, "u/372_common.xml", "u/372_Common.xml"},
        {"twins in a parent", {"U/x.xml", "u/X.XML"}, "U/x.xml", "u/X.XML"},
        {"one name twice", {"a.xml", "b.xml", "a.xml"}, "a.xml", "a.xml"},
        {"two folder entries", {"Data/", "data/"}, "Data/", "data/"},
        {"a folder entry and a file", {"x/", "X"}, "x/", "X"},
        {"a file where another needs a folder", {"x", "X/y.xml"}, "x", "X/y.xml"},
        {"a folder needed before the file comes", {"Y/z/w.xml", "y/Z"}, "y/Z", "Y/z/w.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reason;
        EXPECT_EQ(CheckEntryNamesApart(c.names, reason), c.first == nullptr);
        if (!c.first) continue;
        // The quotes are part of the search, so a short name such as x is not found by chance
        // inside another word of the message.
        EXPECT_NE(reason.find(std::string("\"") + c.first + "\""), std::string::npos) << reason;
        EXPECT_NE(reason.find(std::string("\"") + c.second + "\""), std::string::npos) << reason;
    }
}
}  // namespace
