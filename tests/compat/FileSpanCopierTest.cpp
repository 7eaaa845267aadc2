// Copying a span of one file to the position of another: through the system
// between plain files, through the file objects' own Read and Write otherwise,
// with a failed read told apart from a failed write.
#include "FileSpanCopier.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file object that sees every byte read and may run out of room.
class WatchedFile : public CFile {
public:
    ULONGLONG bytesRead = 0;
    ULONGLONG writeLimit = ~0ull;

    UINT Read(void* buffer, UINT count) override {
        UINT n = CFile::Read(buffer, count);
        bytesRead += n;
        return n;
    }
    void Write(const void* buffer, UINT count) override {
        if (m_written + count > writeLimit) throw new CFileException(CFileException::diskFull);
        CFile::Write(buffer, count);
        m_written += count;
    }

private:
    ULONGLONG m_written = 0;
};

Bytes Pattern(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

struct SpanCase {
    const char* name;
    size_t sourceSize;
    ULONGLONG offset;
    ULONGLONG length;
    bool watchedSource;  // false: a plain file, which the system copies
};

std::ostream& operator<<(std::ostream& out, const SpanCase& c) { return out << c.name; }

const SpanCase kSpans[] = {
    {"middle of a plain file", 100000, 1234, 50000, false},
    {"whole plain file", 4096, 0, 4096, false},
    {"middle of a watched file", 100000, 1234, 50000, true},
    // More than the copier's buffer: several reads and writes.
    {"watched span over several buffers", (9u << 20) + 5, 3, (9u << 20) + 1, true},
    {"empty span", 100, 50, 0, false},
};

class FileSpanCopierTest : public testing::TestWithParam<SpanCase> {};

// The span lands at the target's position, after what the target already
// holds, and the position moves past it.
TEST_P(FileSpanCopierTest, CopiesTheSpanToTheTargetsPosition) {
    const SpanCase& c = GetParam();
    TempFolder folder;
    const Bytes source = Pattern(c.sourceSize);
    WriteFileBytes(folder.File("from"), source);
    WriteFileBytes(folder.File("to"), Bytes(10, 0xEE));

    CFile plain;
    WatchedFile watched;
    CFile& from = c.watchedSource ? watched : plain;
    CFile to;
    ASSERT_TRUE(from.Open(folder.File("from").c_str(), CFile::modeRead));
    ASSERT_TRUE(to.Open(folder.File("to").c_str(), CFile::modeReadWrite));
    to.Seek(0, CFile::end);

    FileSpanCopier copier;
    CStringA cause;
    ASSERT_TRUE(copier.Copy(from, c.offset, c.length, to, cause)) << cause.GetString();
    EXPECT_EQ(to.Seek(0, CFile::current), 10 + c.length);
    from.Close();
    to.Close();

    Bytes expected(10, 0xEE);
    expected.insert(expected.end(), source.begin() + c.offset, source.begin() + c.offset + c.length);
    EXPECT_EQ(ReadFileBytes(folder.File("to")), expected);
    if (c.watchedSource) EXPECT_EQ(watched.bytesRead, c.length) << "each byte passes through the file object once";
}

INSTANTIATE_TEST_SUITE_P(Table, FileSpanCopierTest, testing::ValuesIn(kSpans));

// A source that ends inside the span is a failed read, whichever way it is copied.
TEST(FileSpanCopier, ASourceThatEndsEarlyIsAFailedRead) {
    for (bool watchedSource : {false, true}) {
        TempFolder folder;
        WriteFileBytes(folder.File("from"), Pattern(1000));
        CFile plain, to;
        WatchedFile watched;
        CFile& from = watchedSource ? watched : plain;
        ASSERT_TRUE(from.Open(folder.File("from").c_str(), CFile::modeRead));
        ASSERT_TRUE(to.Open(folder.File("to").c_str(), CFile::modeCreate | CFile::modeReadWrite));
        FileSpanCopier copier;
        CStringA cause;
        EXPECT_FALSE(copier.Copy(from, 900, 200, to, cause)) << "watched: " << watchedSource;
        EXPECT_STREQ(cause.GetString(), "it could not be read in full");
    }
}

// A full disk is the target's failure: its exception, not a failed read.
TEST(FileSpanCopier, AFailedWriteRaisesTheTargetsException) {
    TempFolder folder;
    WriteFileBytes(folder.File("from"), Pattern(100000));
    CFile from;
    WatchedFile to;
    to.writeLimit = 1000;
    ASSERT_TRUE(from.Open(folder.File("from").c_str(), CFile::modeRead));
    ASSERT_TRUE(to.Open(folder.File("to").c_str(), CFile::modeCreate | CFile::modeReadWrite));
    FileSpanCopier copier;
    CStringA cause;
    int raised = CFileException::none;
    try {
        copier.Copy(from, 0, 100000, to, cause);
    } catch (CFileException* e) {
        raised = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(raised, CFileException::diskFull);
    EXPECT_TRUE(cause.IsEmpty());
}

}  // namespace
