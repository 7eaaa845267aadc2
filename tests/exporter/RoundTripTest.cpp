// Export, then pack with the repacker: every object that the listing calls
// exact comes back byte for byte, and every other one does not.
#include "ExportTestSupport.h"
#include "Exporter.h"

#include <gtest/gtest.h>

TEST(RoundTrip, ExactObjectsComeBackAndNoOthers) {
    TempFolder temp("roundtrip");
    std::string asset = temp.File("resources.assets");
    Bytes original = EveryClassBuilder().Build().bytes;
    WriteFileBytes(asset, original);
    Bytes rebuilt = ExportAndPack(asset, kClassesByDefault | kClassOther);
    ExpectObjectsBackWhereExact(original, rebuilt);
    EXPECT_EQ(ReadFileBytes(asset + "_bak"), original);
}

// The builder lays objects out as the repacker does, so a file of exact
// objects comes back whole, byte for byte.
TEST(RoundTrip, FileOfExactObjectsComesBackWhole) {
    TempFolder temp("whole");
    std::string asset = temp.File("level0.assets");
    SerializedFileBuilder builder;
    builder.AddObject(49, TextAssetData("common", "ID;EN\r\n"))
        .AddObject(28, TextureData("rgb", 3, 1, 3, CountingBytes(9)))
        .AddObject(28, TextureData("argb", 2, 2, 5, CountingBytes(16), true))
        // Pixel data of odd lengths, which the engine pads with zeros: RGB24
        // with a 3x3 and a 1x1 level (30 bytes), and Alpha8 of 5x3 (15 bytes).
        .AddObject(28, TextureData("rgbmips", 3, 3, 3, CountingBytes(27 + 3), true, 2))
        .AddObject(28, TextureData("alpha", 5, 3, 1, CountingBytes(15)))
        .AddObject(-1, TextBoxData("one"))
        .AddObject(128, FontData("", CountingBytes(5)))
        .AddObject(-1, TextBoxData("two", Bytes{}))
        .AddObject(48, Concat({ShaderData("Diffuse", "Shader {}"), U32(0), Bytes{1, 0, 0, 0}}))
        .AddObject(1, CountingBytes(30));
    Bytes original = builder.Build().bytes;
    WriteFileBytes(asset, original);
    EXPECT_EQ(ExportAndPack(asset, kClassesByDefault | kClassOther), original);
}
