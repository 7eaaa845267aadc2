// The payload archive as the installer reads it: written by the payload
// writer from the patch data, read back with minizip's unzip.
#include "PayloadLayout.h"
#include "PayloadWriter.h"
#include "TempFolder.h"
#include "WholeFile.h"
#include "ZipFixups.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <cstring>

namespace {
const uint32_t kLocalHeaderSignature = 0x04034b50;

struct ExpectedEntry {
    const char* name;
    int method;             // 0 stored, 8 deflated
    int versionNeeded;
    uint32_t attributes;
    const char* source;     // under the patch data folder; "" for a folder, "*" for the repacker
};

// The order of the rows is part of what is tested. Attributes are MS-DOS bits: 0x10 folder, 0x20
// archive, 0x02 hidden, so 0x12 is a hidden folder and 0x22 a hidden file with its archive bit
// set.
const ExpectedEntry kExpected[] = {
    {"External/", 0, 10, 0x10, ""},
    {"External/Fonts.assetbundle", 8, 20, 0x20, "External/Fonts.assetbundle"},
    {"Brinefall_Data/", 0, 10, 0x10, ""},
    {"Brinefall_Data/resources.assets_unpak/", 0, 10, 0x12, ""},
    {"Brinefall_Data/resources.assets_unpak/372_common.xml", 8, 20, 0x22,
     "Brinefall_Data/resources.assets_unpak/372_common.xml"},
    {"Brinefall_Data/resources.assets_unpak/382_Texts.xml", 8, 20, 0x22,
     "Brinefall_Data/resources.assets_unpak/382_Texts.xml"},
    {"Brinefall_Data/resources.assets_unpak/391_succes.xml", 8, 20, 0x22,
     "Brinefall_Data/resources.assets_unpak/391_succes.xml"},
    {"Brinefall_Data/resources.assets_unpak/395_Tutos.xml", 8, 20, 0x22,
     "Brinefall_Data/resources.assets_unpak/395_Tutos.xml"},
    {"Brinefall_Data/Ostrak.exe", 8, 20, 0x22, "*"},
};

// ZIP fields are little-endian. at() throws when an offset lies past the end, so a wrong step
// through a short archive ends the test with an exception instead of reading stray memory.
uint32_t U32At(const Bytes& bytes, size_t offset) {
    return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 | uint32_t(bytes.at(offset + 2)) << 16 |
           uint32_t(bytes.at(offset + 3)) << 24;
}
uint16_t U16At(const Bytes& bytes, size_t offset) {
    return uint16_t(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

class PayloadArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        repacker = folder.File("Ostrak.exe");
        // Stands in for the repacker: a header and some repetitive bytes.
        Bytes program = {'M', 'Z'};
        // Every seventh byte is the counter's low byte and the rest are 0x90. Such repetition
        // compresses well, which suits the row that expects this entry deflated.
        for (int i = 0; i < 5000; ++i) program.push_back(uint8_t(i % 7 == 0 ? i : 0x90));
        WriteFileBytes(repacker, program);
        archive = folder.File("payload.zip");
    }

    // For a folder row the source is empty and this would give the patch data folder itself, so a
    // caller must check for an empty source before reading the result as a file.
    std::string Source(const ExpectedEntry& entry) const {
        return std::strcmp(entry.source, "*") == 0 ? repacker : std::string(OSTRAK_PATCH_DATA) + "/" + entry.source;
    }

    TempFolder folder{"payload"};
    std::string repacker, archive;
};

TEST_F(PayloadArchiveTest, HoldsTheNineEntriesInOrderWithTheirMethodsAttributesAndBytes) {
    std::string error;
    ASSERT_TRUE(WritePayload(PayloadSources{OSTRAK_PATCH_DATA, repacker}, archive, error)) << error;

    unzFile zip = unzOpen64(archive.c_str());
    ASSERT_NE(zip, nullptr);
    unz_global_info64 global;
    ASSERT_EQ(unzGetGlobalInfo64(zip, &global), UNZ_OK);
    // Fatal, because the loop below takes nine entries for granted and pairs them with kExpected
    // by index.
    ASSERT_EQ(global.number_entry, 9u);
    EXPECT_EQ(global.size_comment, 0u);

    for (size_t i = 0; i < 9; ++i) {
        const ExpectedEntry& expected = kExpected[i];
        SCOPED_TRACE(expected.name);
        // Opening the archive already places minizip on the first entry, so the step forward is
        // needed only from the second on.
        if (i > 0) {
            ASSERT_EQ(unzGoToNextFile(zip), UNZ_OK);
        }
        unz_file_info64 info;
        char name[260];
        ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_STREQ(name, expected.name);
        EXPECT_EQ(info.version, 20u);  // version 2.0, host 0 (MS-DOS)
        EXPECT_EQ(info.version_needed, uLong(expected.versionNeeded));
        EXPECT_EQ(info.flag, 0u);
        EXPECT_EQ(info.compression_method, uLong(expected.method));
        EXPECT_EQ(info.external_fa, expected.attributes);
        EXPECT_EQ(info.size_file_extra, 0u);
        EXPECT_EQ(info.size_file_comment, 0u);

        Bytes wanted = *expected.source ? ReadFileBytes(Source(expected)) : Bytes();
        ASSERT_EQ(info.uncompressed_size, wanted.size());
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        // One byte more than wanted keeps the buffer from being empty for a folder entry, where
        // wanted has no bytes, and asks for the entry right up to its end.
        Bytes got(wanted.size() + 1);
        int read = unzReadCurrentFile(zip, got.data(), unsigned(got.size()));
        // minizip compares the checksum on closing, and only if the entry was read to its end, so
        // the close has to come after the full read. It also has to come before the next entry is
        // opened.
        EXPECT_EQ(unzCloseCurrentFile(zip), UNZ_OK);  // the checksum matched
        ASSERT_EQ(read, int(wanted.size()));
        got.resize(size_t(read));
        EXPECT_TRUE(got == wanted);
    }
    EXPECT_EQ(unzGoToNextFile(zip), UNZ_END_OF_LIST_OF_FILE);
    unzClose(zip);
}

// The local headers must agree with the central directory, which is what the
// fix-up after writing rewrites in both places.
TEST_F(PayloadArchiveTest, LocalHeadersCarryTheSameVersionNeededAndNoExtraFields) {
    std::string error;
    ASSERT_TRUE(WritePayload(PayloadSources{OSTRAK_PATCH_DATA, repacker}, archive, error)) << error;
    Bytes bytes = ReadFileBytes(archive);
    size_t offset = 0;
    // Walks the local headers from offset 0 without the central directory, so entries must lie
    // back to back in the expected order. The signature check is fatal because a lost position
    // would make the later fields meaningless.
    for (const ExpectedEntry& expected : kExpected) {
        SCOPED_TRACE(expected.name);
        ASSERT_EQ(U32At(bytes, offset), kLocalHeaderSignature);
        EXPECT_EQ(U16At(bytes, offset + 4), expected.versionNeeded);
        // Flag bit 3 would move the sizes behind the data and leave zeros in the header, and the
        // step at the end of the loop relies on the size in the header.
        EXPECT_EQ(U16At(bytes, offset + 6), 0);  // flags
        EXPECT_EQ(U16At(bytes, offset + 8), expected.method);
        uint16_t nameLength = U16At(bytes, offset + 26), extraLength = U16At(bytes, offset + 28);
        EXPECT_EQ(extraLength, 0);
        EXPECT_EQ(std::string(bytes.begin() + long(offset) + 30, bytes.begin() + long(offset) + 30 + nameLength),
                  expected.name);
        // The next header follows the 30 fixed bytes, the name, the extra field and the compressed
        // data, whose size is at 18. "External/" has 9 name bytes and no data, so the second
        // header is expected at 39.
        offset += 30 + nameLength + extraLength + U32At(bytes, offset + 18);
    }
}

// Each case breaks one source and leaves the other usable, so the name found in the error can only
// be there because of the broken one.
TEST_F(PayloadArchiveTest, MissingSourcesAreReportedByName) {
    struct Case {
        const char* what;
        std::string patchData, repackerPath, expectedInError;
    } cases[] = {
        {"repacker", OSTRAK_PATCH_DATA, folder.File("missing.exe"), "missing.exe"},
        {"patch data", folder.File("nothing"), repacker, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(WritePayload(PayloadSources{c.patchData, c.repackerPath}, archive, error));
        EXPECT_NE(error.find(c.expectedInError), std::string::npos) << error;
    }
}

TEST(ZipFixupsTest, MalformedArchivesAreRefusedWithAReason) {
    // The end record of an archive with one central entry at offset 0.
    Bytes end = {0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // With its name, extra and comment lengths zero, the entry is exactly 46 bytes, the directory
    // size given in the end record.
    Bytes storedEntry(46, 0);
    storedEntry[0] = 0x50; storedEntry[1] = 0x4b; storedEntry[2] = 0x01; storedEntry[3] = 0x02;
    // The whole archive is 46 + 22 = 68 bytes, so a local header at 200 is out of reach.
    storedEntry[42] = 200;  // the local header would lie beyond the archive
    Bytes badLocal = storedEntry;
    badLocal.insert(badLocal.end(), end.begin(), end.end());
    badLocal[46 + 16] = 0;  // directory at offset 0

    // In the third case the archive is the end record alone. Its directory offset 0 then leads
    // back to the end record, whose signature is not that of a central entry.
    struct Case {
        const char* what;
        Bytes archive;
        const char* reason;
    } cases[] = {
        {"empty", Bytes(), "no end of central directory record"},
        {"no end record", Bytes(100, 0), "no end of central directory record"},
        {"no central entry where the directory begins", end, "malformed central directory entry"},
        {"local header outside the archive", badLocal, "points at no local header"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(MarkStoredEntriesVersion10(c.archive, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
}  // namespace
