// The rebuild's writer: literal bytes, bytes written through, and reads of the
// backup straight into its buffers, which from a plain file run on a thread
// of their own while the buffer before is written. The file gets them in the
// order they were handed over, and the checksum counts exactly those bytes.
#include "OutputWriter.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Bytes Pattern(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 13 + i / 241);
    return bytes;
}

// One step: a read of the source (offset, length), literal bytes (length of
// 0xA5), or bytes written through at once.
struct Step {
    enum Kind { Read, Literal, Through } kind;
    uint32_t offset;
    uint32_t length;
};

struct WriterCase {
    const char* name;
    uint32_t capacity;
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& out, const WriterCase& c) { return out << c.name; }

// A read with its object's padding after it, many times, out of order: as a
// table out of storage order makes them.
std::vector<Step> ShuffledReads(uint32_t count) {
    std::vector<Step> steps;
    for (uint32_t i = 0; i < count; ++i) {
        steps.push_back({Step::Read, (i * 7919u) % 9000u, 37 + i % 50});
        steps.push_back({Step::Literal, 0, i % 8});
    }
    return steps;
}

const WriterCase kCases[] = {
    {"reads that fill several buffers", 256, ShuffledReads(400)},
    {"reads and bytes written through between them", 256,
     {{Step::Read, 5, 200}, {Step::Through, 0, 1000}, {Step::Read, 900, 100}, {Step::Read, 0, 255},
      {Step::Literal, 0, 3}, {Step::Through, 0, 10}}},
    {"a literal as large as the buffer after reads", 128,
     {{Step::Read, 10, 100}, {Step::Read, 500, 100}, {Step::Literal, 0, 128}, {Step::Read, 0, 1}}},
    {"reads into a buffer that grows", 1u << 20, ShuffledReads(300)},
};

class OutputWriterTest : public testing::TestWithParam<WriterCase> {};

TEST_P(OutputWriterTest, WritesEveryByteInOrderAndCountsThem) {
    const WriterCase& c = GetParam();
    TempFolder folder;
    const Bytes source = Pattern(10000);
    WriteFileBytes(folder.File("source"), source);
    CFile from, to;
    ASSERT_TRUE(from.Open(folder.File("source").c_str(), CFile::modeRead));
    ASSERT_TRUE(to.Open(folder.File("out").c_str(), CFile::modeCreate | CFile::modeWrite));

    Bytes expected;
    {
        OutputWriter writer(to, from, c.capacity);
        for (const Step& step : c.steps) {
            CStringA cause;
            const Bytes literal(step.length, 0xA5);
            if (step.kind == Step::Read) {
                ASSERT_TRUE(writer.ReadInto(step.offset, step.length, cause)) << cause.GetString();
                expected.insert(expected.end(), source.begin() + step.offset, source.begin() + step.offset + step.length);
                continue;
            }
            if (step.kind == Step::Literal)
                writer.Write(literal.data(), step.length);
            else
                writer.WriteThrough(literal.data(), step.length);
            expected.insert(expected.end(), literal.begin(), literal.end());
        }
        writer.Flush();
        EXPECT_EQ(writer.Written().Length(), expected.size());
        EXPECT_EQ(writer.Written().Value(), Crc32cUpdate(0, expected.data(), expected.size()));
    }
    to.Close();
    EXPECT_TRUE(ReadFileBytes(folder.File("out")) == expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OutputWriterTest, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// A read left to the thread that cannot be made in full fails the flush for
// the source, and the buffer it was to fill never reaches the file.
TEST(OutputWriter, AReadPastTheSourcesEndFailsTheFlushForTheSource) {
    TempFolder folder;
    WriteFileBytes(folder.File("source"), Pattern(1000));
    CFile from, to;
    ASSERT_TRUE(from.Open(folder.File("source").c_str(), CFile::modeRead));
    ASSERT_TRUE(to.Open(folder.File("out").c_str(), CFile::modeCreate | CFile::modeWrite));
    OutputWriter writer(to, from, 256);
    CStringA cause;
    ASSERT_TRUE(writer.ReadInto(0, 200, cause));
    ASSERT_TRUE(writer.ReadInto(900, 200, cause)) << "a read left to the thread fails later, not here";
    std::string raised;
    try {
        writer.Flush();
    } catch (const SourceReadFailure& failure) {
        raised = failure.cause.GetString();
    }
    EXPECT_EQ(raised, "it could not be read in full");
    writer.Discard();
    to.Close();
    EXPECT_LE(ReadFileBytes(folder.File("out")).size(), 200u);
}

}  // namespace
