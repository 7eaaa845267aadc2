/*
 * Builds a font bundle in memory from a label alone: a glyph atlas, a text table locating each
 * glyph in it, and the AssetBundle object that lists both. These go into a serialized file, which
 * FontBundle wraps under a file name hashed from the same label. The hash also seeds the strokes
 * of the atlas. Atlas and glyph table share one cell grid, so a change to the side or cell size
 * must suit both.
 */
#include "FontBundle.h"

#include "DemoObjects.h"
#include "TypeTrees.h"
#include "WebBundle.h"

#include <cstdio>

namespace {
const uint32_t kAtlasSide = 128;
const uint32_t kGlyphCell = 16;

void AppendPPtr(Bytes& out, uint32_t pathId) {
    AppendU32(out, 0);
    AppendU32(out, pathId);
}

// A glyph atlas with a readable structure: a cell grid with a different
// stroke in each cell, so that the bundle compresses like a real one.
Bytes AtlasPixels(uint32_t seed) {
    Bytes pixels(kAtlasSide * kAtlasSide, 0);
    for (uint32_t y = 0; y < kAtlasSide; ++y)
        for (uint32_t x = 0; x < kAtlasSide; ++x) {
            uint32_t cell = (y / kGlyphCell) * (kAtlasSide / kGlyphCell) + x / kGlyphCell;
            uint32_t cx = x % kGlyphCell, cy = y % kGlyphCell;
            // The stroke lies between 2 and 13. With seed 0, cell 1 gets 7 % 12 + 2 = 9, which
            // lights column 9, row 9 and the diagonal where cx + cy is 15.
            uint32_t stroke = (cell * 7 + seed) % (kGlyphCell - 4) + 2;
            if (cx == stroke || cy == stroke || cx + cy == stroke + 6) pixels[y * kAtlasSide + x] = 0xFF;
        }
    return pixels;
}

std::string GlyphTable(const std::string& label) {
    std::string out = "info face=\"" + label + "\" size=16\n";
    for (uint32_t c = 32; c < 96; ++c) {
        // The 64 characters fill the 8x8 grid exactly: 'A' is 65, so cell 33, at x = 33 % 8 * 16 =
        // 16 and y = 33 / 8 * 16 = 64.
        uint32_t cell = c - 32;
        char line[96];
        std::snprintf(line, sizeof line, "char id=%u x=%u y=%u width=%u height=%u\n", c,
                      cell % (kAtlasSide / kGlyphCell) * kGlyphCell, cell / (kAtlasSide / kGlyphCell) * kGlyphCell,
                      kGlyphCell, kGlyphCell);
        out += line;
    }
    return out;
}

void AppendAssetInfo(Bytes& out, uint32_t preloadIndex, uint32_t preloadSize, uint32_t pathId) {
    AppendU32(out, preloadIndex);
    AppendU32(out, preloadSize);
    AppendPPtr(out, pathId);
}

Bytes AssetBundleData(const std::string& label) {
    Bytes out;
    AppendAlignedString(out, "");
    // Path ids 2 and 3 follow the order in which FontBundleSerializedFile adds its objects:
    // bundle, atlas, glyph table. Reordering them there means changing the ids here.
    AppendU32(out, 2);  // preload table: the atlas and the glyph table
    AppendPPtr(out, 2);
    AppendPPtr(out, 3);
    AppendU32(out, 2);  // container, sorted by path
    AppendAlignedString(out, "assets/fonts/" + label + "_atlas.png");
    // Start 0 and count 1 select the preload table's first entry, the atlas; the glyph table's
    // entry below starts at 1.
    AppendAssetInfo(out, 0, 1, 2);
    AppendAlignedString(out, "assets/fonts/" + label + "_glyphs.txt");
    AppendAssetInfo(out, 1, 1, 3);
    AppendAssetInfo(out, 0, 0, 0);  // no main asset
    AppendU32(out, 0);              // script compatibility
    const int32_t classes[] = {kClassTexture2D, kClassTextAsset, kClassAssetBundle};
    AppendU32(out, 3);
    for (int32_t c : classes) {
        AppendU32(out, uint32_t(c));
        AppendU32(out, 0x35000000u | uint32_t(c));
    }
    return out;
}

uint32_t Fnv1a(const std::string& text, uint32_t basis) {
    uint32_t hash = basis;
    // Reading the text as unsigned char keeps bytes above 127 from being sign-extended into the
    // hash.
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}
}  // namespace

Bytes FontBundleSerializedFile(const std::string& label) {
    SerializedFileBuilder builder;
    builder.EngineVersion("3.5.0f5").Platform(5);
    builder.AddType(kClassTexture2D, Texture2DTree());
    builder.AddType(kClassTextAsset, TextAssetTree());
    builder.AddType(kClassAssetBundle, AssetBundleTree());
    builder.AddObject(kClassAssetBundle, AssetBundleData(label));
    builder.AddObject(kClassTexture2D, TextureData(label + "_atlas", kAtlasSide, kAtlasSide, kFormatAlpha8,
                                                   AtlasPixels(Fnv1a(label, 2166136261u))));
    builder.AddObject(kClassTextAsset, TextAssetData(label + "_glyphs", GlyphTable(label)));
    return builder.Build().bytes;
}

std::string FontBundleFileName(const std::string& label) {
    std::string name = "CAB-";
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 4; ++i) {
        // Each round starts from the previous hash plus the round number, and four rounds of 8
        // digits make the 32.
        hash = Fnv1a(label, hash + uint32_t(i));
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", hash);
        name += hex;
    }
    return name;
}

Bytes FontBundle(const std::string& label) {
    return WriteWebBundle(FontBundleFileName(label), FontBundleSerializedFile(label));
}
