// The import reader and the import policy that the shipped programs are
// checked against, on small programs built here byte by byte.
#include "ImportPolicy.h"
#include "ProgramImports.h"
#include "ProgramManifest.h"

#include "WholeFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// These place the section's bytes at 0x200 to 0x3FF of the file and at 0x1000 to 0x11FF of the
// loaded image, so an address converts to a file offset by subtracting 0xE00.
const uint32_t kPeOffset = 0x40, kSectionRva = 0x1000, kSectionOffset = 0x200, kSectionSize = 0x200;
const uint32_t kImageBase = 0x400000;

// Writes low byte first and checks no bounds, so the caller must keep at + 1 inside the buffer.
void PutU16(Bytes& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}
void PutU32(Bytes& bytes, size_t at, uint32_t value) {
    PutU16(bytes, at, value & 0xFFFF);
    PutU16(bytes, at + 2, value >> 16);
}

struct WantedProgram {
    bool is64Bit;
    std::vector<std::string> imported;
    std::vector<std::string> delayLoaded;
    bool delayByAddress;  // the first delay-load form: names by address in the loaded image
};

// A program with one section that holds the import table, the delay-load
// table and the DLL names, in that order.
struct BuiltProgram {
    // The damage functions in the refusal test change these bytes, or cut them short, after a
    // valid program has been built.
    Bytes bytes;
    // File offsets, not image addresses: the optional header, its first data directory, and the
    // first DLL name.
    size_t optionalHeader, directories, nameOffsets;
};

// Writes only the fields the reader follows, plus a few that make the program look real. Tables
// and names must fit in the section's 512 bytes, which is not checked; the largest case here uses
// 204.
BuiltProgram BuildProgram(const WantedProgram& wanted) {
    BuiltProgram program;
    Bytes& b = program.bytes;
    // The zero fill does real work: it supplies the empty descriptor that ends each table, the NUL
    // after each name, and the address 0 of every directory left unset.
    b.assign(kSectionOffset + kSectionSize, 0);
    PutU16(b, 0, 0x5A4D);
    PutU32(b, 0x3C, kPeOffset);
    PutU32(b, kPeOffset, 0x00004550);
    const size_t coff = kPeOffset + 4, optional = coff + 20;
    // 16 directories of 8 bytes follow the fixed part: 96 + 128 = 224 for PE32 and 112 + 128 = 240
    // for PE32+.
    const uint32_t optionalSize = wanted.is64Bit ? 240 : 224;
    // The machine type is there for form's sake; the reader tells the two forms apart by the
    // optional header's magic alone.
    PutU16(b, coff, wanted.is64Bit ? 0x8664 : 0x14C);
    PutU16(b, coff + 2, 1);
    PutU16(b, coff + 16, optionalSize);
    PutU16(b, optional, wanted.is64Bit ? 0x20B : 0x10B);
    if (!wanted.is64Bit) PutU32(b, optional + 28, kImageBase);
    const size_t countAt = optional + (wanted.is64Bit ? 108 : 92);
    PutU32(b, countAt, 16);
    program.optionalHeader = optional;
    program.directories = countAt + 4;

    const size_t section = optional + optionalSize;
    PutU32(b, section + 8, kSectionSize);
    PutU32(b, section + 12, kSectionRva);
    PutU32(b, section + 16, kSectionSize);
    PutU32(b, section + 20, kSectionOffset);

    // One descriptor more than there are names leaves room for the empty one that ends the table.
    // With one import and one delay-load name, the delay-load table starts at 20 * 2 = 40 and the
    // names at 40 + 32 * 2 = 104.
    const uint32_t importTable = 0, delayTable = uint32_t(20 * (wanted.imported.size() + 1));
    uint32_t names = delayTable + uint32_t(32 * (wanted.delayLoaded.size() + 1));
    program.nameOffsets = kSectionOffset + names;
    // Stores a name at the next free place and returns its image address. It moves names on by the
    // length plus one for the NUL: KERNEL32.dll at 104 puts the next name at 117, address 0x1075.
    auto putName = [&](const std::string& name) {
        std::copy(name.begin(), name.end(), b.begin() + kSectionOffset + names);
        uint32_t rva = kSectionRva + names;
        names += uint32_t(name.size() + 1);
        return rva;
    };
    for (size_t i = 0; i < wanted.imported.size(); ++i) {
        PutU32(b, kSectionOffset + importTable + 20 * i + 12, putName(wanted.imported[i]));
        // Offset 16 holds the address of the import address table, which the reader does not look
        // at.
        PutU32(b, kSectionOffset + importTable + 20 * i + 16, kSectionRva);
    }
    for (size_t i = 0; i < wanted.delayLoaded.size(); ++i) {
        uint32_t rva = putName(wanted.delayLoaded[i]);
        // Attribute bit 0 says that the fields are offsets from the image base. When it is clear,
        // the name field must hold the full address, so the next line adds the base.
        PutU32(b, kSectionOffset + delayTable + 32 * i, wanted.delayByAddress ? 0 : 1);
        PutU32(b, kSectionOffset + delayTable + 32 * i + 4, wanted.delayByAddress ? kImageBase + rva : rva);
    }
    // Directory 1 is the import table and 13 the delay-load table. With no names the entry stays
    // 0, which the reader must take as no table rather than as an error.
    if (!wanted.imported.empty()) PutU32(b, program.directories + 8 * 1, kSectionRva + importTable);
    if (!wanted.delayLoaded.empty()) PutU32(b, program.directories + 8 * 13, kSectionRva + delayTable);
    return program;
}

bool Read(Bytes& bytes, ProgramImports& imports, std::string& error) {
    return ReadProgramImports(ImageView(bytes.data(), bytes.size()), imports, error);
}

TEST(ProgramImportsTest, ReadsTheImportAndDelayLoadTablesOfBothProgramForms) {
    struct Case {
        const char* what;
        WantedProgram wanted;
    } cases[] = {
        {"32-bit", {false, {"KERNEL32.dll", "dbghelp.dll"}, {"version.dll"}, false}},
        {"64-bit", {true, {"KERNEL32.dll", "msvcrt.dll"}, {"dbghelp.dll", "version.dll"}, false}},
        {"32-bit, delay-load names by address", {false, {"KERNEL32.dll"}, {"dbghelp.dll"}, true}},
        {"no delay-load table", {false, {"KERNEL32.dll", "USER32.dll"}, {}, false}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltProgram program = BuildProgram(c.wanted);
        ProgramImports imports;
        std::string error;
        ASSERT_TRUE(Read(program.bytes, imports, error)) << error;
        // The vectors are compared whole, so the order of the names and their upper and lower case
        // must survive the reading too.
        EXPECT_EQ(imports.imported, c.wanted.imported);
        EXPECT_EQ(imports.delayLoaded, c.wanted.delayLoaded);
    }
}

// Every offset the reader follows comes from the file: each one that leads
// outside it is refused with a reason, never read.
TEST(ProgramImportsTest, AProgramWhoseTablesLeadOutsideTheFileIsRefusedWithAReason) {
    // The offsets used in the damage below follow from this program: its delay-load table starts
    // at 40 in the section, with the attributes at 40 and the name address at 44, and its names
    // start at 104.
    const WantedProgram wanted{false, {"KERNEL32.dll"}, {"dbghelp.dll"}, false};
    struct Case {
        const char* what;
        void (*damage)(BuiltProgram&);
        const char* reason;
    } cases[] = {
        {"not a program", [](BuiltProgram& p) { p.bytes.assign({'h', 'e', 'l', 'l', 'o'}); }, "no MZ header"},
        {"the PE header past the end", [](BuiltProgram& p) { PutU32(p.bytes, 0x3C, 0xFFFFFFF0); },
         "no PE signature"},
        {"cut short in the section table", [](BuiltProgram& p) { p.bytes.resize(p.optionalHeader + 224 + 10); },
         "section table is cut short"},
        {"section data beyond the end", [](BuiltProgram& p) { p.bytes.resize(kSectionOffset + 16); },
         "outside the file"},
        {"an import table in no section", [](BuiltProgram& p) { PutU32(p.bytes, p.directories + 8, 0x9000); },
         "import table runs outside the file"},
        {"an import table with no end",
         [](BuiltProgram& p) {
             // Descriptors up to the section's end and beyond, each naming a
             // DLL whose name lies between their name fields.
             const uint32_t name = 476;
             // Offset 476 is free of name fields: they stand at 12 and every 20 bytes after, so
             // the nearest are at 472 to 475 and 492 to 495, and the six bytes of the name end at
             // 481.
             std::string dll = "a.dll";
             std::copy(dll.begin(), dll.end() + 1, p.bytes.begin() + kSectionOffset + name);
             // The last name field written is at 492. The next descriptor starts at 500, still
             // inside the section, but its name field would be at 512, where both section and file
             // end, so that read must fail.
             for (uint32_t at = 12; at + 4 <= kSectionSize; at += 20) PutU32(p.bytes, kSectionOffset + at, kSectionRva + name);
         },
         "import table runs outside the file"},
        {"a DLL name without its end",
         [](BuiltProgram& p) { std::fill(p.bytes.begin() + long(p.nameOffsets), p.bytes.end(), uint8_t('a')); },
         "not terminated"},
        {"a delay-load name address below the image",
         [](BuiltProgram& p) { PutU32(p.bytes, kSectionOffset + 40, 0); PutU32(p.bytes, kSectionOffset + 44, 0x1000); },
         "outside the image"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, because the damage changes the bytes for good.
        BuiltProgram program = BuildProgram(wanted);
        c.damage(program);
        ProgramImports imports;
        std::string error;
        EXPECT_FALSE(Read(program.bytes, imports, error));
        // Only a part of the message is matched, since some messages also carry an address or a
        // section number. It proves that the intended check refused the program and not an earlier
        // one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ImportPolicyTest, OnlyDllsAlwaysTakenFromTheSystemFolderAndSideBySideOnes) {
    // Both lists must outlive the table below, whose entries hold references to them. The same
    // COMCTL32.DLL is refused with the empty list and allowed with the other.
    const std::vector<std::string> none, commonControls{"comctl32.dll"};
    struct Case {
        const char* name;
        const std::vector<std::string>& sideBySide;
        bool allowed;
    } cases[] = {
        {"KERNEL32.dll", none, true},
        {"msvcrt.dll", none, true},
        {"USER32.dll", none, true},
        {"COMDLG32.DLL", none, true},
        {"dbghelp.dll", none, false},
        {"version.dll", none, false},
        {"api-ms-win-crt-runtime-l1-1-0.dll", none, false},
        {"COMCTL32.DLL", none, false},
        {"COMCTL32.DLL", commonControls, true},
        {"kernel32.dll.evil", none, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAllowedImport(c.name, c.sideBySide), c.allowed) << c.name;
}
// Only an element that says asInvoker passes; elevation, a missing level or
// a second, contradicting element do not.
TEST(ProgramManifestTest, AcceptsOnlyAManifestThatAsksForTheInvokersRights) {
    // Each element is set between start and end, so the cases differ only in what stands inside
    // requestedPrivileges; the empty one leaves a manifest with no such element.
    const std::string start = "<assembly><trustInfo><security><requestedPrivileges>";
    const std::string end = "</requestedPrivileges></security></trustInfo></assembly>";
    const struct {
        const char* element;
        bool accepted;
    } cases[] = {
        {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>", true},
        {"<requestedExecutionLevel uiAccess='false' level = 'asInvoker' />", true},
        {"<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>", false},
        {"<requestedExecutionLevel level=\"highestAvailable\"/>", false},
        {"<requestedExecutionLevel uiAccess=\"false\"/>", false},
        {"<requestedExecutionLevel xlevel=\"asInvoker\" level=\"requireAdministrator\"/>", false},
        {"<requestedExecutionLevel level=\"asInvoker\"/><requestedExecutionLevel level=\"requireAdministrator\"/>",
         false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(RequestsAsInvoker(start + c.element + end), c.accepted) << c.element;
}

// Programs linked by the mingw linker as the Windows build links ours: one
// with the installer's resources, manifest included, and one with none.
TEST(ProgramManifestTest, ReadsTheManifestAProgramEmbedsAndTellsAProgramWithout) {
    const std::string fixtures = OSTRAK_PACK_FIXTURES;
    Bytes installer, bare;
    // Without the linked programs the test is skipped rather than failed; one missing file of the
    // two is enough, as both are read in the same try.
    try {
        installer = ReadFileBytes(fixtures + "/installer.exe");
        bare = ReadFileBytes(fixtures + "/bare.exe");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no linked programs in " << fixtures;
    }
    std::string manifest, error;
    ASSERT_TRUE(ReadEmbeddedManifest(installer, manifest, error)) << error;
    EXPECT_TRUE(RequestsAsInvoker(manifest));
    // This assembly is what binds comctl32.dll side by side, the ground on which the import policy
    // can allow that DLL.
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_FALSE(ReadEmbeddedManifest(bare, manifest, error));
    // The reason must speak of the manifest: a file that could not be read as a program at all
    // would pass on the error of PeImage without that prefix.
    EXPECT_NE(error.find("manifest"), std::string::npos) << error;
}
}  // namespace
