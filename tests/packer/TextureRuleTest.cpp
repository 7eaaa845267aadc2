// Textures from DDS files: sizes and pixels from the file, the channel order of
// formats 3 and 5 turned round, every other stored field kept.
#include "RuleHarness.h"

#include <gtest/gtest.h>

namespace {

// A stored texture whose kept fields differ from TextureData's defaults where it
// matters: mipmaps on, three images.
Bytes Stored(const std::string& name, int32_t format) {
    return TextureData(name, 64, 32, format, Counting(24, 0xC0), true, 3);
}

Bytes Rebuilt(const std::string& name, int32_t format, uint32_t width, uint32_t height, const Bytes& pixels) {
    return TextureData(name, width, height, format, pixels, true, 3);
}

std::vector<RuleCase> TextureCases() {
    const Bytes wholeHeader = DdsFile(7, 9, {});
    const Bytes shortDds(wholeHeader.begin(), wholeHeader.begin() + 127);
    const Bytes abc{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const Bytes mips = Counting(4 * 4 * 4 + 2 * 2 * 4 + 4);  // three mip levels of ARGB32
    Bytes mipsReversed = mips;
    for (size_t i = 0; i + 4 <= mipsReversed.size(); i += 4) std::reverse(mipsReversed.begin() + i, mipsReversed.begin() + i + 4);

    return {
        {"format 3 swaps the first and third byte of each group", 1, 28, Stored("InGamePopup", 3),
         {{"1_InGamePopup.dds", DdsFile(2, 1, abc)}},
         Rebuilt("InGamePopup", 3, 2, 1, Bytes{0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD})},
        {"format 5 reverses each group of four", 1, 28, Stored("InGamePopup", 5),
         {{"1_InGamePopup.dds", DdsFile(1, 2, Counting(8))}},
         Rebuilt("InGamePopup", 5, 1, 2, Bytes{4, 3, 2, 1, 8, 7, 6, 5})},
        {"format 1 copies the pixels", 1, 28, Stored("InGamePopup", 1),
         {{"1_InGamePopup.dds", DdsFile(3, 1, abc)}}, Rebuilt("InGamePopup", 1, 3, 1, abc)},
        {"format 12 copies the pixels", 1, 28, Stored("InGamePopup", 12),
         {{"1_InGamePopup.dds", DdsFile(4, 4, Counting(16))}}, Rebuilt("InGamePopup", 12, 4, 4, Counting(16))},
        {"format 3, incomplete last group stays", 1, 28, Stored("t", 3), {{"1_t.dds", DdsFile(1, 1, Counting(7))}},
         Rebuilt("t", 3, 1, 1, Bytes{3, 2, 1, 6, 5, 4, 7})},
        {"format 5, incomplete last group stays", 1, 28, Stored("t", 5), {{"1_t.dds", DdsFile(1, 1, Counting(6))}},
         Rebuilt("t", 5, 1, 1, Bytes{4, 3, 2, 1, 5, 6})},
        {"DDS of exactly 128 bytes: no pixels", 1, 28, Stored("t", 5), {{"1_t.dds", DdsFile(7, 9, {})}},
         Rebuilt("t", 5, 7, 9, {})},
        {"DDS shorter than its header is not used", 1, 28, Stored("t", 5),
         {{"1_t.dds", shortDds}}, Stored("t", 5)},
        {"empty DDS is not used", 1, 28, Stored("t", 5), {{"1_t.dds", {}}}, Stored("t", 5)},
        {"empty name looks up index and underscore", 4, 28, Stored("", 1), {{"4_.dds", DdsFile(1, 1, abc)}},
         Rebuilt("", 1, 1, 1, abc)},
        {"several mip levels all become image data", 1, 28, Stored("t", 5), {{"1_t.dds", DdsFile(4, 4, mips)}},
         Rebuilt("t", 5, 4, 4, mipsReversed)},
        {"text file beside a texture is ignored", 1, 28, Stored("InGamePopup", 5),
         {{"1_InGamePopup.xml", ToBytes("text")}}, Stored("InGamePopup", 5)},
        {"texture without a file", 1, 28, Stored("InGamePopup", 5), {}, Stored("InGamePopup", 5)},
        {"header of the DDS is not examined", 1, 28, Stored("t", 1),
         {{"1_t.dds", Concat({Bytes(12, 0xFF), U32(5), U32(6), Bytes(108, 0xFF), Bytes{9, 9}})}},
         Rebuilt("t", 1, 6, 5, Bytes{9, 9})},
    };
}

class TextureRule : public testing::TestWithParam<RuleCase> {};
TEST_P(TextureRule, RebuildsTheObject) { ExpectRuleResult(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Table, TextureRule, testing::ValuesIn(TextureCases()));

}  // namespace

// A table entry may point into another object's bytes. Giving the texture its
// new size must not change what such an entry's object is written as.
TEST(TextureRuleShared, AnObjectSharingTheStoredHeaderIsWrittenAsStored) {
    SerializedFileBuilder builder;
    builder.AddObject(28, TextureData("tex", 2, 2, 1, Counting(4)));
    builder.AddObject(21, Counting(32));
    BuiltFile built = builder.Build();
    const uint32_t entry1 = built.tableOffset + 20;
    PutU32LE(built.bytes, entry1 + 4, 0);   // byteStart: the texture's own first bytes
    PutU32LE(built.bytes, entry1 + 8, 32);  // byteSize: its name and first fields
    const Bytes shared(built.bytes.begin() + built.dataOffset, built.bytes.begin() + built.dataOffset + 32);

    RebuildResult run = Rebuild(built.bytes, {{"0_tex.dds", DdsFile(8, 4, Counting(32))}});

    ASSERT_EQ(run.result, 0) << run.error;
    const Entry texture = ReadEntry(run.output, built.tableOffset, 0);
    EXPECT_EQ(texture.byteSize, 8u + 56u + 32u);  // name field of "tex", header, pixels
    EXPECT_TRUE(ObjectBytes(run.output, built.dataOffset, ReadEntry(run.output, built.tableOffset, 1)) == shared);
}
