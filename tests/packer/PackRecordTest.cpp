// The record of what the last pack wrote, and the checksum it is made of.
#include "Crc32c.h"
#include "PackRecord.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Known values of CRC-32C (RFC 3720's test patterns, the usual check string).
struct KnownCrc {
    std::string name;
    Bytes bytes;
    uint32_t crc;
};

std::ostream& operator<<(std::ostream& out, const KnownCrc& c) { return out << c.name; }

class Crc32cValues : public testing::TestWithParam<KnownCrc> {};

TEST_P(Crc32cValues, MatchTheStandardBothWays) {
    const KnownCrc& c = GetParam();
    EXPECT_EQ(Crc32cUpdate(0, c.bytes.data(), c.bytes.size()), c.crc);
    EXPECT_EQ(Crc32cUpdateByTable(0, c.bytes.data(), c.bytes.size()), c.crc);
}

Bytes Ascending() {
    Bytes b(32);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i);
    return b;
}

const KnownCrc kKnown[] = {
    {"empty", Bytes(), 0},
    {"123456789", ToBytes("123456789"), 0xE3069283u},
    {"32 zeros", Bytes(32, 0), 0x8A9136AAu},
    {"32 bytes of 0xFF", Bytes(32, 0xFF), 0x62A8AB43u},
    {"32 ascending bytes", Ascending(), 0x46DD794Eu},
};

INSTANTIATE_TEST_SUITE_P(Table, Crc32cValues, testing::ValuesIn(kKnown));

// The processor's or the library's way over a rebuild's large writes, at
// every alignment, agrees with the table's: their folding of long runs is a
// path that short inputs never take.
TEST(Crc32c, LargePiecesAgreeWithTheTable) {
    Bytes bytes((1u << 20) + 77);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + i / 4099);
    for (size_t start = 0; start < 9; ++start)
        EXPECT_EQ(Crc32cUpdate(0x12345678u, bytes.data() + start, bytes.size() - start),
                  Crc32cUpdateByTable(0x12345678u, bytes.data() + start, bytes.size() - start))
            << "from " << start;
}

// Every split of a buffer, at every alignment, sums and combines to the
// checksum of the whole; the hardware's way and the table's agree.
TEST(Crc32c, PartsAppendToTheWhole) {
    Bytes bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 151 + 7);
    const uint32_t whole = Crc32cUpdateByTable(0, bytes.data(), bytes.size());
    for (size_t start = 0; start < 9; ++start)
        EXPECT_EQ(Crc32cUpdate(0, bytes.data() + start, bytes.size() - start),
                  Crc32cUpdateByTable(0, bytes.data() + start, bytes.size() - start));
    for (size_t split = 0; split <= bytes.size(); split += 7) {
        Crc32c front, back;
        front.Add(bytes.data(), split);
        back.Add(bytes.data() + split, bytes.size() - split);
        front.Append(back);
        EXPECT_EQ(front.Value(), whole) << "split at " << split;
        EXPECT_EQ(front.Length(), bytes.size());
        EXPECT_EQ(Crc32cUpdate(Crc32cUpdate(0, bytes.data(), split), bytes.data() + split, bytes.size() - split), whole);
    }
    std::cout << "CRC-32C computed " << (Crc32cInHardware() ? "by the processor" : "by the table") << "\n";
}

// Long buffers go through the processor's lanes; every length and start
// around their bounds gives the table's sum.
TEST(Crc32c, LongBuffersAgreeWithTheTable) {
    Bytes bytes(3 * 8192 * 3 + 64);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 2654435761u) >> 13);
    for (size_t length : {size_t(3 * 8192 - 1), size_t(3 * 8192), size_t(3 * 8192 + 9), size_t(6 * 8192 + 8),
                          bytes.size() - 7})
        for (size_t start = 0; start < 7; start += 3)
            EXPECT_EQ(Crc32cUpdate(0x12345678u, bytes.data() + start, length),
                      Crc32cUpdateByTable(0x12345678u, bytes.data() + start, length))
                << length << " bytes from " << start;
}

// The first rebuild with its stamp, the earlier one without (as where the
// file system gave none).
PackRecord SampleRecord() {
    PackRecord record;
    record.rebuilds = {{536870912ull, 0x1A2B3C4Du}, {4294967295ull, 0x00000007u}};
    FileStamp stamp;
    stamp.volume = 0x801;
    stamp.file = 0xFFFFFFFFFFFFFFF0ull;
    stamp.size = 536870912ull;
    stamp.modified = 1798906715130241666ull;
    stamp.known = true;
    record.stamps = {stamp, FileStamp()};
    record.backup = {536870920ull, 2048, 0xFFFFFFFFu};
    return record;
}

TEST(PackRecord, ReadsBackWhatItWrites) {
    const CStringA text = FormatPackRecord(SampleRecord());
    PackRecord read;
    ASSERT_TRUE(ParsePackRecord(text, read)) << text.GetString();
    ASSERT_EQ(read.rebuilds.size(), 2u);
    EXPECT_TRUE(read.rebuilds[0] == SampleRecord().rebuilds[0]);
    EXPECT_TRUE(read.rebuilds[1] == SampleRecord().rebuilds[1]);
    ASSERT_EQ(read.stamps.size(), 2u);
    EXPECT_TRUE(read.stamps[0] == SampleRecord().stamps[0]);
    EXPECT_FALSE(read.stamps[1].known);
    EXPECT_TRUE(read.backup == SampleRecord().backup);
    EXPECT_NE(text.Find("rebuild: 536870912 bytes, CRC-32C 1a2b3c4d; as file 801:fffffffffffffff0 of 536870912 bytes "
                        "modified at 1798906715130241666\n"),
              -1)
        << text.GetString();
    EXPECT_NE(text.Find("earlier rebuild: 4294967295 bytes, CRC-32C 00000007\n"), -1) << text.GetString();
}

// A record of an earlier version, which wrote no stamps, still reads: its
// rebuilds are then known by their content alone.
TEST(PackRecord, ReadsARecordWithoutStamps) {
    PackRecord unstamped = SampleRecord();
    unstamped.stamps.clear();
    const CStringA text = FormatPackRecord(unstamped);
    EXPECT_EQ(text.Find("as file"), -1) << text.GetString();
    PackRecord read;
    ASSERT_TRUE(ParsePackRecord(text, read)) << text.GetString();
    ASSERT_EQ(read.rebuilds.size(), 2u);
    ASSERT_EQ(read.stamps.size(), 2u);
    EXPECT_FALSE(read.stamps[0].known);
    EXPECT_FALSE(read.stamps[1].known);
}

// Any change to a record makes it no record: one that named another file
// would have the next pack take its own rebuild for an update.
TEST(PackRecord, RefusesEveryDamage) {
    const std::string text = FormatPackRecord(SampleRecord()).GetString();
    auto parses = [](const std::string& t) {
        PackRecord r;
        return ParsePackRecord(CStringA(t.data(), int(t.size())), r);
    };
    ASSERT_TRUE(parses(text));
    for (size_t at = 0; at < text.size(); ++at) {
        std::string changed = text;
        changed[at] = changed[at] == '1' ? '2' : '1';
        EXPECT_FALSE(parses(changed)) << "a change at byte " << at;
        EXPECT_FALSE(parses(text.substr(0, at))) << "cut at byte " << at;
    }
    EXPECT_FALSE(parses(text + "more\n"));
    EXPECT_FALSE(parses(""));
    // Three rebuilds are more than a pack writes.
    PackRecord three = SampleRecord();
    three.rebuilds.push_back({1, 2});
    EXPECT_FALSE(parses(FormatPackRecord(three).GetString()));
}

}  // namespace
