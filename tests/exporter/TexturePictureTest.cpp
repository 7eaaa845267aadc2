// Textures as PNG pictures: every format with a picture form decoded from a
// tiny texture to known pixels (top row first), the PNG turned back into the
// DDS file the repacker reads, and the PNGs that are refused.
#include "DdsHeader.h"
#include "ExportTestSupport.h"
#include "MemorySink.h"
#include "ObjectFields.h"
#include "PngCodec.h"
#include "TextureCodec.h"
#include "TextureFiles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
struct Pixel {
    uint8_t r, g, b, a;
};

Bytes U16s(std::initializer_list<uint16_t> values) {
    Bytes out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    return out;
}

struct PictureCase {
    const char* name;
    int32_t format;
    uint32_t width, height;
    Bytes stored;               // as the engine stores them: bottom row first
    std::vector<Pixel> pixels;  // as the picture shows them: top row first
    bool exact;                 // the PNG gives the stored bytes back
};

// 2x2 textures store the bottom row (picture row 1) first.
std::vector<PictureCase> Cases() {
    return {
        {"alpha8", 1, 2, 2, {0, 85, 170, 255},
         {{255, 255, 255, 170}, {255, 255, 255, 255}, {255, 255, 255, 0}, {255, 255, 255, 85}}, true},
        {"argb4444", 2, 2, 2, U16s({0xF800, 0x80F0, 0x100F, 0x0FFF}),
         {{0, 0, 255, 17}, {255, 255, 255, 0}, {136, 0, 0, 255}, {0, 255, 0, 136}}, true},
        {"rgb24", 3, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {{7, 8, 9, 255}, {10, 11, 12, 255}, {1, 2, 3, 255}, {4, 5, 6, 255}}, true},
        {"rgba32", 4, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {{9, 10, 11, 12}, {13, 14, 15, 16}, {1, 2, 3, 4}, {5, 6, 7, 8}}, true},
        {"argb32", 5, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {{10, 11, 12, 9}, {14, 15, 16, 13}, {2, 3, 4, 1}, {6, 7, 8, 5}}, true},
        {"rgb565", 7, 2, 2, U16s({0xF800, 0x07E0, 0x001F, 0x8410}),
         {{0, 0, 255, 255}, {132, 130, 132, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}}, true},
        {"rgba4444", 13, 2, 2, U16s({0xF00F, 0x0F08, 0x00F1, 0x1234}),
         {{0, 0, 255, 17}, {17, 34, 51, 68}, {255, 0, 0, 255}, {0, 255, 0, 136}}, true},
        {"bgra32", 14, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {{11, 10, 9, 12}, {15, 14, 13, 16}, {3, 2, 1, 4}, {7, 6, 5, 8}}, true},
        {"r8", 63, 2, 2, {10, 20, 30, 40},
         {{30, 30, 30, 255}, {40, 40, 40, 255}, {10, 10, 10, 255}, {20, 20, 20, 255}}, true},
    };
}

// Block formats: one 4x4 block; stored row 1 (the second from the bottom) is picture row 2.
struct BlockCase {
    const char* name;
    int32_t format;
    Bytes stored;
    Pixel at00, at02, at03;  // picture pixels (0,0), (0,2), (0,3)
};

std::vector<BlockCase> BlockCases() {
    Bytes dxt1 = U16s({0xF800, 0x001F});
    dxt1.insert(dxt1.end(), {0x00, 0x55, 0x00, 0x00});  // stored row 1: colour index 1 (blue)
    Bytes dxt5{255, 0, 1, 0, 0, 0, 0, 0};                  // stored pixel 0: alpha index 1 (0)
    Bytes green = U16s({0x07E0, 0x001F});
    dxt5.insert(dxt5.end(), green.begin(), green.end());
    dxt5.insert(dxt5.end(), 4, 0);
    Bytes bc4{200, 100, 1, 0, 0, 0, 0, 0};                 // stored pixel 0: index 1 (100)
    Bytes bc5{200, 100, 1, 0, 0, 0, 0, 0, 50, 10, 0, 0, 0, 0, 0, 0};
    return {
        {"dxt1", 10, dxt1, {255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 255}},
        {"dxt5", 12, dxt5, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 0}},
        {"bc4", 26, bc4, {200, 200, 200, 255}, {200, 200, 200, 255}, {100, 100, 100, 255}},
        {"bc5", 27, bc5, {200, 50, 0, 255}, {200, 50, 0, 255}, {100, 50, 0, 255}},
    };
}

::testing::AssertionResult SamePixel(const RgbaImage& picture, uint32_t x, uint32_t y, Pixel want) {
    const uint8_t* p = picture.Row(y) + x * 4;
    if (p[0] == want.r && p[1] == want.g && p[2] == want.b && p[3] == want.a) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << int(p[0]) << " " << int(p[1]) << " "
                                         << int(p[2]) << " " << int(p[3]) << ", want " << int(want.r) << " "
                                         << int(want.g) << " " << int(want.b) << " " << int(want.a);
}

ExportOptions PngOptions() {
    ExportOptions options;
    options.pngImages = true;
    return options;
}

// The PNG files that an export with --images png writes.
std::map<std::string, Bytes> ExportPictures(const Bytes& file, ExportReport& report) {
    MemorySink sink;
    EXPECT_EQ(ExportBytes(file, PngOptions(), sink, report), 0) << report.error.Text().GetString();
    return sink.files;
}

RgbaImage ReadPng(const Bytes& png) {
    RgbaImage picture;
    CStringA cause;
    EXPECT_TRUE(DecodePng(png, picture, cause)) << cause.GetString();
    return picture;
}

TextureHeader HeaderOf(int32_t format, uint32_t width, uint32_t height, uint32_t dataSize, bool mipMap = false) {
    TextureHeader header;
    header.format = format;
    header.width = width;
    header.height = height;
    header.imageDataSize = dataSize;
    header.completeImageSize = dataSize;
    header.mipMap = mipMap;
    return header;
}

// The pixel bytes of a DDS file as the repacker stores them.
Bytes StoredPixelsOf(const Bytes& dds, int32_t format) {
    Bytes pixels(dds.begin() + kDdsHeaderSize, dds.end());
    ReorderPixels(format, pixels.data(), pixels.size());
    return pixels;
}

Bytes DdsOf(const TextureHeader& header, const Bytes& png, bool resize = false) {
    Bytes dds;
    CStringA cause;
    EXPECT_TRUE(DdsFromPng(header, png, resize, dds, cause)) << cause.GetString();
    return dds;
}

TEST(TexturePicture, EveryPixelFormatShowsItsPixelsAndComesBackBitForBit) {
    for (const PictureCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Bytes file = SerializedFileBuilder().AddObject(28, TextureData(c.name, c.width, c.height, c.format, c.stored)).Build().bytes;
        ExportReport report;
        auto files = ExportPictures(file, report);
        const std::string name = std::string("0_") + c.name + ".png";
        ASSERT_EQ(files.count(name), 1u);
        RgbaImage picture = ReadPng(files[name]);
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        for (uint32_t i = 0; i < c.pixels.size(); ++i) EXPECT_TRUE(SamePixel(picture, i % c.width, i / c.width, c.pixels[i]));

        Bytes dds = DdsOf(HeaderOf(c.format, c.width, c.height, c.stored.size()), files[name]);
        DdsPixelFormat format;
        ASSERT_TRUE(DdsPixelFormatFor(c.format, format));
        EXPECT_TRUE(DdsPixelFormatMatches(format, ImageView(dds.data(), dds.size())));
        EXPECT_EQ(StoredPixelsOf(dds, c.format), c.stored);
    }
}

TEST(TexturePicture, EveryBlockFormatShowsItsPixelsAndEncodesBackToThem) {
    for (const BlockCase& c : BlockCases()) {
        SCOPED_TRACE(c.name);
        Bytes file = SerializedFileBuilder().AddObject(28, TextureData(c.name, 4, 4, c.format, c.stored)).Build().bytes;
        ExportReport report;
        auto files = ExportPictures(file, report);
        const std::string name = std::string("0_") + c.name + ".png";
        ASSERT_EQ(files.count(name), 1u);
        RgbaImage picture = ReadPng(files[name]);
        ASSERT_EQ(picture.width, 4u);
        EXPECT_TRUE(SamePixel(picture, 0, 0, c.at00));
        EXPECT_TRUE(SamePixel(picture, 0, 2, c.at02));
        EXPECT_TRUE(SamePixel(picture, 0, 3, c.at03));

        // Two colours a block holds exactly come back exactly through the encoder.
        Bytes dds = DdsOf(HeaderOf(c.format, 4, 4, c.stored.size()), files[name]);
        ASSERT_EQ(dds.size(), kDdsHeaderSize + c.stored.size());
        RgbaImage back = DecodeLevel(c.format, 4, 4, StoredPixelsOf(dds, c.format).data());
        EXPECT_EQ(back.pixels, picture.pixels);
    }
}

// Peak signal-to-noise ratio of two pictures over the channels that the format keeps.
double Psnr(const RgbaImage& a, const RgbaImage& b, int channels) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        for (int c = 0; c < channels; ++c, ++count) {
            double d = double(a.pixels[i + c]) - double(b.pixels[i + c]);
            sum += d * d;
        }
    if (sum == 0) return INFINITY;
    return 10 * std::log10(255.0 * 255.0 / (sum / count));
}

// A smooth picture with some edges, as textures have: DXT keeps it within a
// small error, and the error is reported.
TEST(TexturePicture, BlockFormatsKeepASmoothPictureWithinAMeasuredError) {
    RgbaImage picture(64, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            uint8_t* p = picture.Row(y) + x * 4;
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = (x / 16 + y / 16) % 2 ? 200 : 40;
            p[3] = uint8_t(255 - x * 2);
        }
    const struct { int32_t format; int channels; double least; } formats[] = {{10, 3, 30}, {12, 4, 30}, {26, 1, 40}, {27, 2, 40}};
    for (const auto& f : formats) {
        Bytes stored = EncodeLevel(f.format, picture);
        ASSERT_EQ(stored.size(), LevelSize(f.format, 64, 64));
        const double psnr = Psnr(picture, DecodeLevel(f.format, 64, 64, stored.data()), f.channels);
        std::printf("PSNR of %s: %.2f dB\n", AnyTextureFormatName(f.format), psnr);
        EXPECT_GT(psnr, f.least) << AnyTextureFormatName(f.format);
    }
}

// Mips by a 2x2 box of the level above, in the engine's row order, as many
// levels as the texture had.
TEST(TexturePicture, MipLevelsAreBoxFilteredFromTheLevelAbove) {
    RgbaImage picture(4, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            uint8_t* p = picture.Row(y) + x * 4;
            p[0] = x < 2 ? 0 : 100;    // the right half red
            p[1] = y < 2 ? 200 : 0;    // the top half green
            p[2] = uint8_t(x + y * 4);  // every pixel its own blue
            p[3] = 255;
        }
    Bytes png;
    CStringA cause;
    ASSERT_TRUE(EncodePng(picture, PictureChannels::Rgb, png, cause));
    Bytes dds = DdsOf(HeaderOf(3, 4, 4, 48 + 12 + 3, true), png);
    ASSERT_EQ(dds.size(), kDdsHeaderSize + 48 + 12 + 3);
    EXPECT_EQ(DdsLevelCount(DdsPixelFormat{0, 0, 24, {}, 0}, 4, 4, 63), 3u);
    Bytes stored = StoredPixelsOf(dds, 3);
    // Level 1, stored bottom row first: its first pixel is the picture's bottom-left box.
    const uint8_t* level1 = &stored[48];
    EXPECT_EQ((Bytes{level1[0], level1[1], level1[2]}), (Bytes{0, 0, 11}));      // blue of 8, 9, 12, 13 rounded
    EXPECT_EQ((Bytes{level1[9], level1[10], level1[11]}), (Bytes{100, 200, 5}));  // top-right: 2, 3, 6, 7
    const uint8_t* level2 = &stored[60];
    EXPECT_EQ((Bytes{level2[0], level2[1], level2[2]}), (Bytes{50, 100, 8}));    // 7.5 rounded up
    // Without the mip flag, one level.
    EXPECT_EQ(DdsOf(HeaderOf(3, 4, 4, 48, false), png).size(), kDdsHeaderSize + 48);
}

TEST(TexturePicture, RefusesPngsThatCannotBecomeTheTexture) {
    RgbaImage picture(4, 4);
    Bytes png;
    CStringA cause;
    ASSERT_TRUE(EncodePng(picture, PictureChannels::Rgba, png, cause));
    Bytes cut(png.begin(), png.begin() + png.size() - 20);
    const struct { const char* name; TextureHeader header; Bytes png; const char* says; } cases[] = {
        {"another size", HeaderOf(4, 8, 8, 256), png, "the PNG is 4x4, the texture 8x8"},
        {"a broken PNG", HeaderOf(4, 4, 4, 64), cut, "broken PNG"},
        {"not a PNG", HeaderOf(4, 4, 4, 64), Text("GIF89a not at all"), "not a PNG file"},
        {"a format without a picture form", HeaderOf(25, 4, 4, 16), png, "texture format 25 (BC7) has no PNG form"},
        {"an unknown format", HeaderOf(99, 4, 4, 16), png, "texture format 99 (unknown)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes dds;
        cause.Empty();
        EXPECT_FALSE(DdsFromPng(c.header, c.png, false, dds, cause));
        EXPECT_NE(std::string(cause.GetString()).find(c.says), std::string::npos) << cause.GetString();
    }
}

// --resize takes another size, and a texture that had a full chain of levels gets one again.
TEST(TexturePicture, ResizeTakesAnotherSizeWithAFullChain) {
    RgbaImage picture(8, 4);
    Bytes png;
    CStringA cause;
    ASSERT_TRUE(EncodePng(picture, PictureChannels::Rgba, png, cause));
    Bytes dds = DdsOf(HeaderOf(12, 4, 4, 16 * 3, true), png, true);
    EXPECT_EQ(ReadU32LE(dds, kDdsWidth), 8u);
    EXPECT_EQ(ReadU32LE(dds, kDdsHeight), 4u);
    EXPECT_EQ(dds.size(), kDdsHeaderSize + 32 + 16 + 16 + 16);  // 8x4, 4x2, 2x1, 1x1
    EXPECT_EQ(ReadU32LE(dds, 28), 4u);
}

// Never a picture of wrong pixels: what has no PNG form is written as DDS and named.
TEST(TexturePicture, TexturesWithoutAPictureAreWrittenAsDdsAndNamed) {
    SerializedFileBuilder b;
    b.AddObject(28, TextureData("empty", 0, 0, 4, Bytes()));
    b.AddObject(28, TextureData("short", 4, 4, 4, Bytes(32, 1)));
    b.AddObject(28, TextureData("bc7", 4, 4, 25, Bytes(16, 1)));
    ExportReport report;
    auto files = ExportPictures(b.Build().bytes, report);
    EXPECT_EQ(files.count("0_empty.dds"), 1u);
    EXPECT_EQ(files.count("1_short.dds"), 1u);
    EXPECT_EQ(files.count("0_empty.png") + files.count("1_short.png") + files.count("2_bc7.png"), 0u);
    std::string notes;
    for (const CStringA& note : report.notes) notes += std::string(note.GetString()) + "\n";
    EXPECT_NE(notes.find("as DDS: object 0 (Texture2D \"empty\"): it is an empty texture"), std::string::npos) << notes;
    EXPECT_NE(notes.find("as DDS: object 1 (Texture2D \"short\"): its pixels are fewer than one level"), std::string::npos) << notes;
    EXPECT_NE(notes.find("object 2 (Texture2D \"bc7\"): texture format 25"), std::string::npos) << notes;
}
}  // namespace
