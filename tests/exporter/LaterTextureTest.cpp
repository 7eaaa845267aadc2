// Textures of the later engines, a table over engine ranges: each exported as
// DDS and as PNG from inside the object or from its .resS stream, packed from
// DDS with the new data inside the object and the stream reference emptied,
// checked against the texture's format and mip count, and made from PNG.
#include "AssetPaths.h"
#include "DdsHeader.h"
#include "ExportTestSupport.h"
#include "FileSystem.h"
#include "LaterTextures.h"
#include "ObjectFields.h"
#include "PatchCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <ostream>

namespace {
const int32_t kRgba32 = 4;
const uint32_t kStreamAt = 16;  // the streamed data's offset in the .resS file

struct TextureCase {
    uint32_t format;
    std::string engine;
};

void PrintTo(const TextureCase& c, std::ostream* out) { *out << "format " << c.format << " of " << c.engine; }

std::vector<TextureCase> Cases() {
    return {{15, "5.1.0f3"},     {15, "5.3.4f1"},     {17, "5.5.0f3"},    {17, "2018.2.6f1"},
            {21, "2019.4.40f1"}, {22, "2021.3.13f1"}, {22, "2022.3.1f1"}, {22, "6000.0.59f2"}};
}

bool Streams(const TextureCase& c) { return EngineStreamsTextures(c.engine); }
// Before 5.2 the texture stores a flag: one level (clear) or the full chain (set).
bool CountsLevels(const TextureCase& c) { return !EngineOlder(c.engine.c_str(), "5.2"); }

Bytes Filled(size_t n, uint8_t start) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(start + i * 7);
    return bytes;
}

LaterTexture Inline() {
    LaterTexture t;
    t.name = "inline";
    t.width = 4;
    t.height = 2;
    t.format = kRgba32;
    t.pixels = Filled(4 * 2 * 4, 1);
    return t;
}

// 4x4 in three levels, in the stream file.
const uint32_t kStreamedSize = 64 + 16 + 4;
LaterTexture Streamed() {
    LaterTexture t;
    t.name = "streamed";
    t.width = 4;
    t.height = 4;
    t.format = kRgba32;
    t.mipCount = 3;
    t.streamOffset = kStreamAt;
    t.streamSize = kStreamedSize;
    t.streamPath = "sharedassets0.assets.resS";
    return t;
}

Bytes DdsOf(uint32_t width, uint32_t height, uint32_t levels, const Bytes& pixels, int32_t format = kRgba32) {
    DdsPixelFormat pixelFormat;
    DdsPixelFormatFor(format, pixelFormat);
    Bytes dds = BuildDdsHeader(pixelFormat, width, height, levels);
    dds.insert(dds.end(), pixels.begin(), pixels.end());
    return dds;
}

uint32_t Field(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

struct LaterTextureGame {
    const TextureCase c;
    TempFolder temp{"latertex"};
    std::string asset = temp.File("sharedassets0.assets");
    std::string folder = DeriveAssetPaths(asset.c_str()).unpakFolder.GetString();
    Bytes stream = Concat({Bytes(kStreamAt, 0xEE), Filled(kStreamedSize, 100), Bytes(8, 0xEE)});
    Bytes original;

    explicit LaterTextureGame(const TextureCase& tc) : c(tc) {
        SerializedFileBuilder builder;
        builder.FormatVersion(c.format).EngineVersion(c.engine).Platform(19).TypeTrees(false);
        builder.AddObject({1, 28, 28, LaterTextureObject(c.engine, Inline())});
        builder.AddObject({2, 21, 21, Bytes(13, 0x21)});
        if (Streams(c)) builder.AddObject({3, 28, 28, LaterTextureObject(c.engine, Streamed())});
        original = builder.Build().bytes;
        WriteFileBytes(asset, original);
        WriteFileBytes(asset + ".resS", stream);
    }
    Bytes Exported(const std::string& name) const { return ReadFileBytes(folder + name); }
    void Replace(const std::string& name, const Bytes& bytes) const {
        ASSERT_TRUE(FolderExists(folder.c_str()) || CreateFolder(folder.c_str()));
        WriteFileBytes(folder + name, bytes);
    }
    CheckResult Check() const { return PatchCheck(asset.c_str(), folder.c_str()).Run(); }
};

class LaterTextures : public testing::TestWithParam<TextureCase> {};

TEST_P(LaterTextures, ExportAsDdsFromTheObjectAndFromTheStream) {
    LaterTextureGame game(GetParam());
    ASSERT_EQ(RunExporterProgram({game.asset}), 0);
    const Bytes inlineDds = game.Exported("0_inline.dds");
    ASSERT_EQ(inlineDds.size(), kDdsHeaderSize + 32);
    EXPECT_EQ(Field(inlineDds, kDdsWidth), 4u);
    EXPECT_EQ(Field(inlineDds, kDdsHeight), 2u);
    EXPECT_TRUE(Bytes(inlineDds.begin() + kDdsHeaderSize, inlineDds.end()) == Inline().pixels);
    if (!Streams(game.c)) return;
    const Bytes streamedDds = game.Exported("2_streamed.dds");
    ASSERT_EQ(streamedDds.size(), kDdsHeaderSize + kStreamedSize);
    EXPECT_EQ(Field(streamedDds, kDdsMipMapCount), 3u);
    EXPECT_TRUE(Bytes(streamedDds.begin() + kDdsHeaderSize, streamedDds.end()) ==
                Bytes(game.stream.begin() + kStreamAt, game.stream.begin() + kStreamAt + kStreamedSize));
}

// Exported unchanged and packed, the texture inside its object comes back byte for byte.
TEST_P(LaterTextures, UnchangedDdsPacksToTheSameObject) {
    LaterTextureGame game(GetParam());
    ASSERT_EQ(RunExporterProgram({game.asset}), 0);
    if (Streams(game.c)) {
        ASSERT_EQ(std::remove((game.folder + "2_streamed.dds").c_str()), 0);
    }
    EXPECT_EQ(PackWithRepacker(game.asset), 0);
    EXPECT_TRUE(ReadFileBytes(game.asset) == game.original);
}

TEST_P(LaterTextures, DdsPacksIntoTheObjectWithSizeMipsAndAnEmptyStream) {
    LaterTextureGame game(GetParam());
    const TextureCase& c = game.c;
    const uint32_t levels = 2;  // the full chain at 2x2, which a flag can say too
    const Bytes smaller = Filled(16 + 4, 50);
    game.Replace("0_inline.dds", DdsOf(2, 2, levels, smaller));
    const Bytes streamed = Filled(kStreamedSize, 200);
    if (Streams(c)) game.Replace("2_streamed.dds", DdsOf(4, 4, 3, streamed));
    for (const CheckFinding& finding : game.Check().findings)
        EXPECT_NE(finding.status, CheckStatus::Error) << finding.file.GetString() << ": " << finding.reason.GetString();

    ASSERT_EQ(PackWithRepacker(game.asset), 0);
    const Bytes rebuilt = ReadFileBytes(game.asset);
    LaterTexture expected = Inline();
    expected.width = expected.height = 2;
    expected.mipCount = levels;
    expected.pixels = smaller;
    EXPECT_TRUE(ObjectBytes(rebuilt, 0) == LaterTextureObject(c.engine, expected));
    EXPECT_TRUE(ObjectBytes(rebuilt, 1) == ObjectBytes(game.original, 1));
    if (!Streams(c)) return;
    LaterTexture inside = Streamed();
    inside.streamPath.clear();
    inside.streamOffset = inside.streamSize = 0;
    inside.pixels = streamed;
    EXPECT_TRUE(ObjectBytes(rebuilt, 2) == LaterTextureObject(c.engine, inside));
}

TEST_P(LaterTextures, CheckComparesFormatAndLevels) {
    LaterTextureGame game(GetParam());
    game.Replace("0_inline.dds", DdsOf(4, 2, 1, Filled(32, 0), 12));
    if (Streams(game.c)) game.Replace("2_streamed.dds", DdsOf(4, 4, 3, Filled(64, 0)));
    const CheckResult checked = game.Check();
    std::map<std::string, std::string> errors;
    for (const CheckFinding& finding : checked.findings)
        if (finding.status == CheckStatus::Error) errors[finding.file.GetString()] = finding.reason.GetString();
    EXPECT_NE(errors["0_inline.dds"].find("pixel format is not the texture's RGBA32"), std::string::npos)
        << errors["0_inline.dds"];
    if (Streams(game.c)) {
        EXPECT_NE(errors["2_streamed.dds"].find("with 3 mip level(s), as its header says, takes 84"), std::string::npos)
            << errors["2_streamed.dds"];
    }
}

// A DDS of 4x4 with two levels is neither one level nor the full chain of
// three: a count takes it, a flag cannot say it, so the check calls it an
// error and the pack refuses it, the asset file left as it was.
TEST_P(LaterTextures, MipFlagTakesOneLevelOrTheFullChainOnly) {
    LaterTextureGame game(GetParam());
    game.Replace("0_inline.dds", DdsOf(4, 4, 2, Filled(64 + 16, 9)));
    std::string error;
    for (const CheckFinding& finding : game.Check().findings)
        if (finding.status == CheckStatus::Error) error += finding.reason.GetString();
    if (CountsLevels(game.c)) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(PackWithRepacker(game.asset), 0);
        return;
    }
    EXPECT_NE(error.find("it has 2 mip levels, but a texture of engine 5.0 to 5.1 stores only a flag: one level, or "
                         "the full chain of 3 levels at 4x4"),
              std::string::npos)
        << error;
    EXPECT_NE(PackWithRepacker(game.asset), 0);
    EXPECT_TRUE(ReadFileBytes(game.asset) == game.original);
}

// PNG out and in again: an uncompressed format gives the same first level;
// the levels below come from the box filter.
TEST_P(LaterTextures, PngOutAndInGivesTheSamePixels) {
    LaterTextureGame game(GetParam());
    ASSERT_EQ(RunExporterProgram({"--images", "png", game.asset}), 0);
    ASSERT_TRUE(FileExistsAt(game.folder + "0_inline.png"));
    if (Streams(game.c)) {
        ASSERT_TRUE(FileExistsAt(game.folder + "2_streamed.png"));
    }
    ASSERT_EQ(RunExporterProgram({"--apply-images", game.asset}), 0);
    ASSERT_EQ(PackWithRepacker(game.asset), 0);
    const Bytes rebuilt = ReadFileBytes(game.asset);
    EXPECT_TRUE(ObjectBytes(rebuilt, 0) == ObjectBytes(game.original, 0));
    if (!Streams(game.c)) return;
    const Bytes dds = game.Exported("2_streamed.dds");
    ASSERT_EQ(dds.size(), kDdsHeaderSize + kStreamedSize);
    const Bytes pixels(dds.begin() + kDdsHeaderSize, dds.end());
    EXPECT_TRUE(Bytes(pixels.begin(), pixels.begin() + 64) ==
                Bytes(game.stream.begin() + kStreamAt, game.stream.begin() + kStreamAt + 64));
    LaterTexture inside = Streamed();
    inside.streamPath.clear();
    inside.streamOffset = inside.streamSize = 0;
    inside.pixels = pixels;
    EXPECT_TRUE(ObjectBytes(rebuilt, 2) == LaterTextureObject(game.c.engine, inside));
}

// Without its .resS file, or with one cut short, the streamed texture is
// skipped, saying why; the rest is exported.
TEST(LaterTextureStream, MissingOrShortStreamFileSkipsTheTexture) {
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "cut short");
        LaterTextureGame game({22, "2022.3.1f1"});
        if (missing)
            ASSERT_EQ(std::remove((game.asset + ".resS").c_str()), 0);
        else
            WriteFileBytes(game.asset + ".resS", Bytes(game.stream.begin(), game.stream.begin() + kStreamAt + 10));
        ASSERT_EQ(RunExporterProgram({game.asset}), 0);
        EXPECT_TRUE(FileExistsAt(game.folder + "0_inline.dds"));
        EXPECT_FALSE(FileExistsAt(game.folder + "2_streamed.dds"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LaterTextures, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TextureCase>& info) {
                             std::string name = "format" + std::to_string(info.param.format) + "_";
                             for (char ch : info.param.engine) name += std::isalnum((unsigned char)ch) ? ch : '_';
                             return name;
                         });
}  // namespace
