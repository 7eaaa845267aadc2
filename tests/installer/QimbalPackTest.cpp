// qimbal-pack's results: the new installer carries the patch folder's payload,
// keeps every other resource and every other section as linked, is a
// consistent program file, and comes out the same every time; its payload
// can be listed and extracted.
#include "ArchiveReader.h"
#include "MemoryZipIo.h"
#include "PackFixture.h"
#include "PayloadResource.h"
#include "PayloadWriter.h"
#include "PeChecksum.h"
#include "PeImage.h"
#include "ResFile.h"
#include "WholeFile.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
const uint16_t kLanguageChinese = 2052;

// The packer's ids and the tests' own reader's ids are different types, so they are compared by
// hand. Only the member that isNumber selects counts: a number never equals a string, and whatever
// the other member holds is ignored.
bool SameId(const ResourceId& ours, const ResId& theirs) {
    return ours.isNumber == theirs.isNumber && (ours.isNumber ? ours.number == theirs.number : ours.name == theirs.name);
}

bool IsPayload(const FlatResource& r) {
    return r.type == ResourceId::Name("DAT") && r.name == ResourceId::Number(132) &&
           r.language == ResourceId::Number(kLanguageChinese);
}

// EXPECT is used because ASSERT needs a function that returns void. A failed read is therefore
// recorded as a failure, and the caller goes on with whatever the image holds.
PeImage ReadImage(const std::string& path) {
    PeImage image;
    std::string error;
    EXPECT_TRUE(image.Read(ReadFileBytes(path), error)) << path << ": " << error;
    return image;
}

// The section as stored in the file: rawSize bytes from rawPointer, not virtualSize bytes. That
// range must lie inside the image's bytes.
Bytes SectionBytes(const PeImage& image, const PeSection& section) {
    const Bytes& bytes = image.Bytes();
    return Bytes(bytes.begin() + long(section.rawPointer), bytes.begin() + long(section.rawPointer + section.rawSize));
}

// Builds the expected payload from the folder as it is at the time of the call. Equality shows
// that the program carries that archive; what the archive contains is looked at by the --list and
// --extract tests.
Bytes PatchPayload(const std::string& patch, const std::string& repacker) {
    Bytes archive;
    std::string error;
    EXPECT_TRUE(BuildPayload(PayloadSources{patch, repacker}, archive, error)) << error;
    return archive;
}

// The resources compiled by the resource compiler (read from its .res file by
// the tests' own reader) are those the packed program holds, all but the
// payload byte for byte, and the payload is the patch folder's archive.
TEST_F(PackTest, KeepsEveryOtherResourceAndCarriesThePatchFoldersArchive) {
    ASSERT_EQ(PackInto(output), 0) << err;
    std::vector<Resource> compiled = ReadResFile(ReadFileBytes(OSTRAK_QIMBAL_RES));
    std::vector<FlatResource> packed = ProgramResources(output);
    // The loop below goes from packed to compiled only, so the equal counts are needed to notice a
    // resource that was dropped.
    ASSERT_EQ(packed.size(), compiled.size());
    size_t payloads = 0;
    for (const FlatResource& r : packed) {
        if (IsPayload(r)) {
            ++payloads;
            EXPECT_TRUE(r.data == PatchPayload(patch, repacker));
            continue;
        }
        bool found = false;
        for (const Resource& c : compiled)
            found = found || (SameId(r.type, c.type) && SameId(r.name, c.name) && r.language.number == c.language &&
                              r.data == c.data);
        EXPECT_TRUE(found) << "a resource changed or appeared, type " << r.type.number << " id " << r.name.number;
    }
    EXPECT_EQ(payloads, 1u);

    // Code pages are kept too, which the compiled file does not record.
    std::vector<FlatResource> linked = ProgramResources(installer);
    ASSERT_EQ(linked.size(), packed.size());
    // Matched by position: both lists come from ProgramResources and have the same length. The
    // payload's code page is compared as well.
    for (size_t i = 0; i < linked.size(); ++i) EXPECT_EQ(linked[i].codePage, packed[i].codePage);
}

// Every section but the resources keeps its bytes; those linked before the
// resources keep their place, those after move together; the debugging
// symbols behind the sections come along; the header agrees with the sections.
TEST_F(PackTest, KeepsEverySectionAndUpdatesTheHeader) {
    ASSERT_EQ(PackInto(output), 0) << err;
    PeImage before = ReadImage(installer), after = ReadImage(output);
    ASSERT_EQ(before.Sections().size(), after.Sections().size());
    size_t resources = 0;
    while (resources < before.Sections().size() && before.Sections()[resources].name != ".rsrc") ++resources;
    // When no section is called .rsrc, resources equals the section count and this fails too. Past
    // this point resources + 1 is a valid index.
    ASSERT_LT(resources + 1, before.Sections().size()) << "the fixture should have sections after its resources";

    // Signed, as the resources may shrink as well as grow. If the next section went from 0x9000 to
    // 0xC000, moved is 0x3000, and every later section has to show the same 0x3000.
    int64_t moved = int64_t(after.Sections()[resources + 1].virtualAddress) -
                    int64_t(before.Sections()[resources + 1].virtualAddress);
    for (size_t i = 0; i < before.Sections().size(); ++i) {
        const PeSection &was = before.Sections()[i], &is = after.Sections()[i];
        SCOPED_TRACE(was.name);
        EXPECT_EQ(is.name, was.name);
        EXPECT_EQ(is.characteristics, was.characteristics);
        // The resource section is meant to differ in bytes and size, so beyond its name and flags
        // it is checked after the loop.
        if (i == resources) continue;
        EXPECT_TRUE(SectionBytes(before, was) == SectionBytes(after, is));
        EXPECT_EQ(is.virtualSize, was.virtualSize);
        EXPECT_EQ(int64_t(is.virtualAddress) - int64_t(was.virtualAddress), i < resources ? 0 : moved);
        EXPECT_EQ(is.virtualAddress % after.SectionAlignment(), 0u);
        EXPECT_EQ(is.rawPointer % after.FileAlignment(), 0u);
    }
    const PeSection& rsrc = after.Sections()[resources];
    // Windows finds resources through this directory entry, not through the section's name, so it
    // must give the section's new address and size.
    EXPECT_EQ(after.Directory(kDirectoryResources).rva, rsrc.virtualAddress);
    EXPECT_EQ(after.Directory(kDirectoryResources).size, rsrc.virtualSize);
    EXPECT_GE(after.Sections()[resources + 1].virtualAddress, rsrc.virtualAddress + rsrc.virtualSize);
    PeDirectory relocations = after.Directory(kDirectoryBaseRelocations);
    ASSERT_NE(relocations.size, 0u);
    EXPECT_EQ(int64_t(relocations.rva) - int64_t(before.Directory(kDirectoryBaseRelocations).rva), moved);

    // The symbols and their strings, stored after every section.
    ASSERT_NE(before.SymbolTablePointer(), 0u);
    // Both slices start at the file offset their own header gives and run to the end of the file,
    // so they match only if the pointer moved along with the bytes behind it.
    Bytes symbolsBefore(before.Bytes().begin() + before.SymbolTablePointer(), before.Bytes().end());
    Bytes symbolsAfter(after.Bytes().begin() + after.SymbolTablePointer(), after.Bytes().end());
    EXPECT_TRUE(symbolsBefore == symbolsAfter);

    const PeSection& last = after.Sections().back();
    // From the PE header, 24 bytes skip the 4-byte signature and the 20-byte file header. In the
    // optional header that follows, SizeOfImage is at 56 and CheckSum at 64.
    size_t pe = PeHeaderAt(after.Bytes());
    uint32_t sizeOfImage = GetU32(after.Bytes(), pe + 24 + 56);
    // The image ends where its last section ends, rounded up to the section alignment. A last
    // section at 0xD000 of size 0x1234 ends at 0xE234, which with 0x1000 alignment gives 0xF000.
    EXPECT_EQ(sizeOfImage, AlignUp(last.virtualAddress + last.virtualSize, after.SectionAlignment()));
    // Only the resource section changed its stored size, so the total may differ by just that
    // amount. Comparing differences avoids depending on how the linker formed its sum.
    EXPECT_EQ(int64_t(after.SizeOfInitializedData()) - int64_t(before.SizeOfInitializedData()),
              int64_t(rsrc.rawSize) - int64_t(before.Sections()[resources].rawSize));
    EXPECT_EQ(GetU32(after.Bytes(), pe + 24 + 64), PeChecksum(after.Bytes(), pe + 24 + 64));
}

// The checksum is the one the linker itself stores.
TEST_F(PackTest, ChecksumIsTheLinkersAlgorithm) {
    Bytes linked = ReadFileBytes(installer);
    size_t field = PeHeaderAt(linked) + 24 + 64;
    // Linkers may leave this field zero, and then there would be no reference value.
    ASSERT_NE(GetU32(linked, field), 0u);
    // Ties PeChecksum to a value it did not compute; the header test only compares the packed file
    // with PeChecksum. The field's offset is passed because the checksum cannot include itself.
    EXPECT_EQ(PeChecksum(linked, field), GetU32(linked, field));
}

TEST_F(PackTest, SameInputsGiveTheSameBytesAndPackingItsOwnOutputChangesNothing) {
    ASSERT_EQ(PackInto(output), 0) << err;
    ASSERT_EQ(PackInto(work + "/out/again.exe"), 0) << err;
    EXPECT_TRUE(ReadFileBytes(output) == ReadFileBytes(work + "/out/again.exe"));

    // Here the packed program serves as the installer, and its payload is replaced by an equal
    // one. Leftovers of the old payload, or a section that grew with each pack, would change the
    // bytes.
    ASSERT_EQ(Run({patch, "-o", work + "/out/repacked.exe", "--installer", output, "--repacker", repacker}), 0) << err;
    EXPECT_TRUE(ReadFileBytes(output) == ReadFileBytes(work + "/out/repacked.exe"));
}

// A changed patch folder gives a changed payload and nothing else changes.
TEST_F(PackTest, AnotherPatchChangesOnlyThePayload) {
    ASSERT_EQ(PackInto(output), 0) << err;
    std::string table = patch + "/Brinefall_Data/resources.assets_unpak/382_Texts.xml";
    Bytes text = ReadFileBytes(table);
    text.insert(text.end(), {'X', ';', 'Y', '\r', '\n'});
    WriteFileBytes(table, text);
    ASSERT_EQ(PackInto(work + "/out/changed.exe"), 0) << err;

    std::vector<FlatResource> first = ProgramResources(output), second = ProgramResources(work + "/out/changed.exe");
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // Equality is expected exactly for the resources that are not the payload, so a payload
        // that stayed the same fails here as well.
        EXPECT_EQ(first[i].data == second[i].data, !IsPayload(first[i]));
        if (IsPayload(second[i])) {
            EXPECT_TRUE(second[i].data == PatchPayload(patch, repacker));
        }
    }
}

TEST_F(PackTest, ListShowsEachEntrysNameSizeCrcAndAttributes) {
    ASSERT_EQ(PackInto(output), 0) << err;
    ASSERT_EQ(Run({"--list", output}), 0) << err;
    // Rows stand in the order the listing must have, as the text is compared whole. The attributes
    // are DOS bits: 0x10 folder, 0x20 archive, 0x02 hidden, so 0x12 is a hidden folder and 0x22 a
    // hidden file.
    const struct {
        const char* name;
        const char* source;  // "" for a folder, "*" for the repacker
        unsigned attributes;
    } expected[] = {
        {"External/", "", 0x10},
        {"External/Fonts.assetbundle", "External/Fonts.assetbundle", 0x20},
        {"Brinefall_Data/", "", 0x10},
        {"Brinefall_Data/resources.assets_unpak/", "", 0x12},
        {"Brinefall_Data/resources.assets_unpak/372_common.xml", "Brinefall_Data/resources.assets_unpak/372_common.xml", 0x22},
        {"Brinefall_Data/resources.assets_unpak/382_Texts.xml", "Brinefall_Data/resources.assets_unpak/382_Texts.xml", 0x22},
        {"Brinefall_Data/resources.assets_unpak/391_succes.xml", "Brinefall_Data/resources.assets_unpak/391_succes.xml", 0x22},
        {"Brinefall_Data/resources.assets_unpak/395_Tutos.xml", "Brinefall_Data/resources.assets_unpak/395_Tutos.xml", 0x22},
        {"Brinefall_Data/Ostrak.exe", "*", 0x22},
    };
    std::string listing;
    for (const auto& e : expected) {
        Bytes data = !*e.source ? Bytes() : ReadFileBytes(*e.source == '*' ? repacker : patch + "/" + e.source);
        char line[512];
        // Size and CRC come from the source files, not from the archive. A folder shows 0 and
        // 00000000; it bypasses crc32 because an empty vector's data() may be null.
        std::snprintf(line, sizeof line, "%12zu  %08lX  0x%02X  %s\n", data.size(),
                      data.empty() ? 0ul : crc32(0, data.data(), uInt(data.size())), e.attributes, e.name);
        listing += line;
    }
    EXPECT_EQ(out, "        size  crc32     attr  name\n" + listing);
}

TEST_F(PackTest, ExtractWritesTheEntriesAsTheInstallerWouldLayThemOut) {
    ASSERT_EQ(PackInto(output), 0) << err;
    std::string folder = work + "/extracted";
    ASSERT_EQ(Run({"--extract", output, folder}), 0) << err;
    for (const std::string& file : {std::string("External/Fonts.assetbundle"),
                                    std::string("Brinefall_Data/resources.assets_unpak/372_common.xml"),
                                    std::string("Brinefall_Data/resources.assets_unpak/395_Tutos.xml")})
        EXPECT_TRUE(ReadFileBytes(folder + "/" + file) == ReadFileBytes(patch + "/" + file)) << file;
    EXPECT_TRUE(ReadFileBytes(folder + "/Brinefall_Data/Ostrak.exe") == ReadFileBytes(repacker));
    // One font bundle, four tables and the repacker make six; the count catches stray files and
    // covers the two tables not compared above.
    size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder)) files += item.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 6u);
}

// A payload of someone else's making, each entry holding its bytes, stored
// so that a test can change them in place.
Bytes ArchiveOf(const std::vector<std::pair<std::string, Bytes>>& entries) {
    Bytes archive;
    // The zip is written into archive through these callbacks, so archive must outlive zip. It is
    // complete only after zipClose, which adds the central directory.
    MemoryZipIo io(archive);
    zipFile zip = zipOpen2_64("crafted", APPEND_STATUS_CREATE, nullptr, io.Functions());
    for (const auto& entry : entries) {
        zip_fileinfo info = {};
        // Method 0 stores the bytes uncompressed, so they appear literally in the archive.
        zipOpenNewFileInZip64(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
        zipWriteInFileInZip(zip, entry.second.data(), unsigned(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return archive;
}

Bytes ArchiveWithEntries(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, Bytes>> entries;
    for (const std::string& name : names) entries.push_back({name, Bytes{'t', 'e', 'x', 't'}});
    return ArchiveOf(entries);
}

// Each file is written as it inflates; a damaged entry found part-way leaves
// the folder as it was found, new or empty, not half extracted.
TEST_F(PackTest, ExtractWritesLargeEntriesWholeAndLeavesNothingOfADamagedArchive) {
    const Bytes large = Noise(3 * 65536 + 5);  // more than three of the pieces --extract writes
    PeImage image = ReadImage(installer);
    std::string error;
    std::string crafted = work + "/crafted.exe";
    // The large entry stands between two small ones, so in the damaged archive a good entry comes
    // before the bad one.
    Bytes archive = ArchiveOf({{"first.txt", {'1'}}, {"data/large.bin", large}, {"last.txt", {'2'}}});
    ASSERT_TRUE(ReplacePayloadResource(image, archive, error)) << error;
    WriteFileBytes(crafted, image.Bytes());
    ASSERT_EQ(Run({"--extract", crafted, work + "/whole"}), 0) << err;
    EXPECT_TRUE(ReadFileBytes(work + "/whole/data/large.bin") == large);
    EXPECT_TRUE(ReadFileBytes(work + "/whole/last.txt") == Bytes{'2'});

    // The last byte of the large entry's stored data changed: its checksum fails at its end.
    size_t last = archive.size() - 1;
    // Walks back from the archive's end, past the directory and last.txt, to where the 64 bytes
    // ending at last equal the end of large. With last at 1000, bytes 937 to 1000 are compared.
    while (!(archive[last] == large.back() && std::equal(large.end() - 64, large.end(), archive.begin() + long(last) - 63)))
        --last;
    // Flipping all eight bits is sure to change the byte, while sizes and headers stay as they
    // were; only the CRC can tell.
    archive[last] ^= 0xFF;
    image = ReadImage(installer);
    ASSERT_TRUE(ReplacePayloadResource(image, archive, error)) << error;
    WriteFileBytes(crafted, image.Bytes());
    fs::create_directory(work + "/empty");
    for (const std::string& into : {work + "/new", work + "/empty"}) {
        SCOPED_TRACE(into);
        EXPECT_EQ(Run({"--extract", crafted, into}), 1);
        EXPECT_NE(err.find("data/large.bin: damaged"), std::string::npos) << err;
        // The folder that did not exist must be gone again, and the one that did must remain,
        // still empty.
        EXPECT_EQ(fs::exists(into), into == work + "/empty");
        EXPECT_TRUE(!fs::exists(into) || fs::is_empty(into));
    }
}

TEST_F(PackTest, ExtractRefusesNamesThatLeaveTheFolderOrLandOnOneFileAndFoldersThatHoldFiles) {
    PeImage image = ReadImage(installer);
    std::string error;
    // fine.txt comes first: if names were checked one by one during writing, it would be left in
    // the folder.
    ASSERT_TRUE(ReplacePayloadResource(image, ArchiveWithEntries({"fine.txt", "../escaped.txt"}), error)) << error;
    std::string crafted = work + "/crafted.exe";
    WriteFileBytes(crafted, image.Bytes());

    fs::create_directory(work + "/into");
    EXPECT_EQ(Run({"--extract", crafted, work + "/into"}), 1);
    EXPECT_NE(err.find("../escaped.txt"), std::string::npos) << err;
    EXPECT_NE(err.find("'..'"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(work + "/escaped.txt"));
    EXPECT_TRUE(fs::is_empty(work + "/into"));  // checked before anything is written

    // Twins would leave one file where the archive holds two.
    const std::vector<std::string> twins[] = {{"same.txt", "same.txt"}, {"Case.txt", "case.txt"}};
    for (const std::vector<std::string>& names : twins) {
        ASSERT_TRUE(ReplacePayloadResource(image, ArchiveWithEntries(names), error)) << error;
        WriteFileBytes(crafted, image.Bytes());
        EXPECT_EQ(Run({"--extract", crafted, work + "/into"}), 1);
        EXPECT_NE(err.find("\"" + names[0] + "\""), std::string::npos) << err;
        // The second pair is one file only where names ignore case, as on Windows, so it has its
        // own reason text.
        EXPECT_NE(err.find(names[0] == names[1] ? "comes twice" : "differ only in case"), std::string::npos) << err;
        EXPECT_TRUE(fs::is_empty(work + "/into"));
    }

    // An ordinary archive this time, so that the file already in the folder is the sole reason to
    // refuse.
    ASSERT_EQ(PackInto(output), 0) << err;
    WriteFileBytes(work + "/into/mine.txt", {'m'});
    EXPECT_EQ(Run({"--extract", output, work + "/into"}), 1);
    EXPECT_NE(err.find("not empty"), std::string::npos) << err;
    EXPECT_TRUE(ReadFileBytes(work + "/into/mine.txt") == Bytes{'m'});
    EXPECT_FALSE(fs::exists(work + "/into/External"));
}
}  // namespace
