/*
 * Builds a serialized file around one object, rebuilds it and checks that object's table entry,
 * bytes and padding in the output. A case goes from the builder through Rebuild, and ReadEntry
 * then supplies the offsets that ObjectBytes and the padding checks rely on. The byte helpers put
 * together stored and expected contents for the cases.
 */
#include "RuleHarness.h"

#include <gtest/gtest.h>

namespace {
const int32_t kFillerType = 1;  // GameObject: never a rule of its own, never a file in the tables
const Bytes kFiller{0x55, 0x55, 0x55};
const Bytes kTail{0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};

// Multiples of 8 stay as they are: 3 gives 8, 8 gives 8, 9 gives 16.
uint32_t RoundUp8(uint32_t n) { return (n + 7) / 8 * 8; }
}  // namespace

Bytes U32(uint32_t value) {
    Bytes out;
    AppendU32(out, value);
    return out;
}

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& part : parts) AppendBytes(out, part);
    return out;
}

Bytes Counting(size_t n, uint8_t first) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(first + i);
    return out;
}

void ExpectRuleResult(const RuleCase& c) {
    SerializedFileBuilder builder;
    // With index 2, two 3-byte fillers take 16 bytes, so the tested object starts at 16 with path
    // id 3.
    for (uint32_t i = 0; i < c.index; ++i) builder.AddObject(kFillerType, kFiller);
    builder.AddObject(c.typeId, c.stored);
    builder.AddObject(kFillerType, kTail);
    BuiltFile built = builder.Build();

    RebuildResult run = Rebuild(built.bytes, c.files);
    ASSERT_EQ(run.result, 0) << run.error;
    const Bytes& out = run.output;

    Entry entry = ReadEntry(out, built.tableOffset, c.index);
    EXPECT_EQ(entry.typeId, c.typeId);
    EXPECT_EQ(entry.pathId, int32_t(c.index + 1));
    EXPECT_EQ(entry.byteStart, 8 * c.index) << "fillers before it take 8 bytes each";
    ASSERT_EQ(entry.byteSize, c.expected.size());
    EXPECT_EQ(ObjectBytes(out, built.dataOffset, entry), c.expected);

    // Zero bytes up to the next multiple of 8, counted in no size; then the tail object.
    Entry tail = ReadEntry(out, built.tableOffset, c.index + 1);
    EXPECT_EQ(tail.byteStart, RoundUp8(entry.byteStart + entry.byteSize));
    for (uint32_t at = entry.byteStart + entry.byteSize; at < tail.byteStart; ++at)
        EXPECT_EQ(out.at(built.dataOffset + at), 0) << "padding byte at data offset " << at;
    EXPECT_EQ(ObjectBytes(out, built.dataOffset, tail), kTail);
    // The 9-byte tail takes 16 bytes, so this also proves padding after the last object.
    EXPECT_EQ(out.size(), built.dataOffset + RoundUp8(tail.byteStart + tail.byteSize));
    EXPECT_EQ(ReadU32BE(out, 4), out.size());
}
