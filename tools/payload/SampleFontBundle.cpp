// ostrak-sample-fontbundle <file>: writes the sample patch's replacement font
// bundle (External/Fonts.assetbundle of the patch data). Its output is
// committed with the patch data; the installer copies it byte for byte.
//
// The bundle is the engine's compressed web bundle (tools/webbundle) around one
// version-9 serialized file with a glyph atlas, its glyph table and the
// bundle's AssetBundle object.
#include "SerializedFileBuilder.h"
#include "WholeFile.h"
#include "WebBundle.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {
const int32_t kClassTexture2D = 28, kClassTextAsset = 49, kClassAssetBundle = 142;
const int32_t kFormatAlpha8 = 1;
const uint32_t kAtlasSide = 64;
const char kFileName[] = "CAB-7c1e5b2a90d34f6e8a1b2c3d4e5f6071";

Bytes AtlasPixels() {
    Bytes pixels(kAtlasSide * kAtlasSide, 0);
    for (uint32_t y = 0; y < kAtlasSide; ++y)
        for (uint32_t x = 0; x < kAtlasSide; ++x)
            if (x % 16 == (y / 16 * 5 + 3) % 16 || y % 16 == 8) pixels[y * kAtlasSide + x] = 0xFF;
    return pixels;
}

std::string GlyphTable() {
    std::string table = "info face=\"patch_cn\" size=16\n";
    for (int c = 0; c < 16; ++c)
        table += "char id=" + std::to_string(0x4E00 + c) + " x=" + std::to_string(c % 4 * 16) +
                 " y=" + std::to_string(c / 4 * 16) + " width=16 height=16\n";
    return table;
}

Bytes AssetBundleData() {
    Bytes out = AlignedString("");
    AppendU32(out, 0);  // empty preload table
    AppendU32(out, 0);  // empty container
    for (int i = 0; i < 5; ++i) AppendU32(out, 0);  // no main asset, script compatibility
    return out;
}

Bytes SerializedFontFile() {
    SerializedFileBuilder builder;
    builder.AddSimpleType(kClassTexture2D, "Texture2D", 8)
        .AddSimpleType(kClassTextAsset, "TextAsset", 4)
        .AddSimpleType(kClassAssetBundle, "AssetBundle", 6)
        .AddObject(kClassAssetBundle, AssetBundleData())
        .AddObject(kClassTexture2D, TextureData("patch_cn_atlas", kAtlasSide, kAtlasSide, kFormatAlpha8, AtlasPixels()))
        .AddObject(kClassTextAsset, TextAssetData("patch_cn_glyphs", GlyphTable()));
    return builder.Build().bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    try {
        Bytes bundle = WriteWebBundle(kFileName, SerializedFontFile());
        WriteFileBytes(argv[1], bundle);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrak-sample-fontbundle: %s\n", e.what());
        return 1;
    }
    return 0;
}
