// The window through which the rebuild reads its backup: whatever order the
// reads come in, each gives the file's own bytes, and nothing past its end.
#include "BackupReader.h"
#include "FaultyFile.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Span {
    uint64_t offset;
    uint32_t length;
};

struct ReaderCase {
    const char* name;
    std::vector<Span> reads;  // in this order, through a window of 16 bytes over 100
};

std::ostream& operator<<(std::ostream& out, const ReaderCase& c) { return out << c.name; }

const ReaderCase kReads[] = {
    {"forward inside one window", {{0, 4}, {4, 8}, {12, 4}}},
    {"across the window's end", {{0, 4}, {14, 6}}},
    {"backwards", {{80, 8}, {10, 4}, {79, 2}}},
    {"longer than the window", {{3, 40}, {0, 100}}},
    {"up to the file's last byte", {{90, 10}, {99, 1}}},
    {"empty reads", {{0, 0}, {100, 0}}},
};

class BackupReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(BackupReaderTest, GivesTheFilesBytes) {
    TempFolder folder;
    Bytes bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i + 1);
    WriteFileBytes(folder.File("backup"), bytes);
    CFile file;
    ASSERT_TRUE(file.Open(folder.File("backup").c_str(), CFile::modeRead));
    BackupReader reader(file, 16);
    reader.SetLength(bytes.size());
    for (const Span& span : GetParam().reads) {
        Bytes out(span.length + 1, 0xEE);
        ASSERT_TRUE(reader.Read(span.offset, span.length, out.data())) << reader.Cause().GetString();
        EXPECT_EQ(Bytes(out.begin(), out.begin() + span.length),
                  Bytes(bytes.begin() + span.offset, bytes.begin() + span.offset + span.length))
            << "at " << span.offset;
        EXPECT_EQ(out[span.length], 0xEE) << "nothing written past the read";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BackupReaderTest, testing::ValuesIn(kReads));

TEST(BackupReader, RefusesBytesPastTheEndAndNamesAFailedRead) {
    TempFolder folder;
    WriteFileBytes(folder.File("backup"), Bytes(100, 0));
    FaultyFile file;
    ASSERT_TRUE(file.Open(folder.File("backup").c_str(), CFile::modeRead));
    BackupReader reader(file, 16);
    reader.SetLength(100);
    unsigned char out[8];
    EXPECT_FALSE(reader.Read(96, 8, out));
    EXPECT_FALSE(reader.Read(~0ull - 2, 4, out)) << "no offset wraps";

    ASSERT_TRUE(reader.Read(96, 4, out));
    EXPECT_NE(reader.Held(96, 4), nullptr) << "what was just read is held";
    EXPECT_EQ(reader.Held(96, 5), nullptr) << "nothing past the end is held";

    file.failReadsPast = 50;
    EXPECT_FALSE(reader.Read(40, 4, out)) << "the window is read anew, and that read fails";
    EXPECT_NE(reader.Cause().Find("it could not be read: "), -1) << reader.Cause().GetString();
    EXPECT_FALSE(reader.OutOfMemory()) << "a read error is the file's";
}

// A window the process cannot hold is no fault of the file: the walk reports
// it as a failure of no one file.
TEST(BackupReader, TellsAWindowWithoutMemoryFromAFileThatFails) {
    TempFolder folder;
    WriteFileBytes(folder.File("backup"), Bytes(100, 0));
    CFile file;
    ASSERT_TRUE(file.Open(folder.File("backup").c_str(), CFile::modeRead));
    BackupReader reader(file, 0xFFFFFFF0u);
    reader.SetLength(~0ull >> 1);  // a window of the whole size is asked for
    unsigned char out[4];
    if (sizeof(void*) > 4) GTEST_SKIP() << "a 64-bit process may be given a window of 4 GiB";
    EXPECT_FALSE(reader.Read(0, 4, out));
    EXPECT_TRUE(reader.OutOfMemory());
    EXPECT_NE(reader.Cause().Find("out of memory"), -1) << reader.Cause().GetString();
}

}  // namespace
