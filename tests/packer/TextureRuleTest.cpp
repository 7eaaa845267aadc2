// Textures from DDS files: sizes and pixels from the file, the channel order of
// formats 3 and 5 turned round, every other stored field kept.
#include "ObjectFields.h"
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

namespace {

// The engine stores zero bytes after the image data up to a multiple of 4 and
// counts them in the object's size; both image sizes leave them out. Formats
// whose pixel data can come to any length, one of them reordered (3).
struct PaddedCase {
    int32_t format;
    uint32_t pixelLength;
    uint32_t padding;
};

std::ostream& operator<<(std::ostream& out, const PaddedCase& c) {
    return out << "format " << c.format << ", " << c.pixelLength << " pixel bytes";
}

std::vector<PaddedCase> PaddedCases() {
    const uint32_t paddingOf[10] = {0, 3, 2, 1, 0, 3, 2, 1, 0, 3};
    std::vector<PaddedCase> cases;
    for (int32_t format : {1, 2, 3, 7})
        for (uint32_t length = 0; length < 10; ++length) cases.push_back({format, length, paddingOf[length]});
    return cases;
}

class TexturePadding : public testing::TestWithParam<PaddedCase> {};

TEST_P(TexturePadding, PixelsEndWithZerosToAMultipleOfFour) {
    const PaddedCase c = GetParam();
    // The stored image is longer, with filler where the padding would go, so
    // that nothing of it can pass for the new object's padding.
    SerializedFileBuilder builder;
    builder.AddObject(28, TextureData("tex", 5, 3, c.format, Bytes(45, 0xEE)));
    BuiltFile built = builder.Build();
    const Bytes pixels = Counting(c.pixelLength, 0x41);

    RebuildResult run = Rebuild(built.bytes, {{"0_tex.dds", DdsFile(c.pixelLength, 1, pixels)}});

    ASSERT_EQ(run.result, 0) << run.error;
    const uint32_t headerEnd = 8 + 56;  // the name field of "tex", then the texture header
    const Bytes object = ObjectBytes(run.output, built.dataOffset, ReadEntry(run.output, built.tableOffset, 0));
    ASSERT_EQ(object.size(), headerEnd + c.pixelLength + c.padding);
    EXPECT_EQ(ReadU32LE(object, 8 + 8), c.pixelLength);   // complete image size
    EXPECT_EQ(ReadU32LE(object, 8 + 52), c.pixelLength);  // image data byte count
    const Bytes written(object.begin() + headerEnd, object.begin() + headerEnd + c.pixelLength);
    Bytes expectedPixels = pixels;
    if (c.format == 3) ReorderPixels(3, expectedPixels.data(), expectedPixels.size());
    EXPECT_TRUE(written == expectedPixels);
    EXPECT_TRUE(Bytes(object.end() - c.padding, object.end()) == Bytes(c.padding, 0));
}

INSTANTIATE_TEST_SUITE_P(OddLengths, TexturePadding, testing::ValuesIn(PaddedCases()));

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
