// ostrak-sample-fontbundle <file>: writes the sample patch's replacement font
// bundle (External/Fonts.assetbundle of the patch data). Its output is
// committed with the patch data; the installer copies it byte for byte.
//
// The bundle is the engine's compressed web bundle: a big-endian header, then
// one LZMA stream in the "LZMA alone" framing holding a big-endian file
// directory and one version-9 serialized file with a glyph atlas, its glyph
// table and the bundle's AssetBundle object.
#include "SerializedFileBuilder.h"

#include <lzma.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {
const int32_t kClassTexture2D = 28, kClassTextAsset = 49, kClassAssetBundle = 142;
const int32_t kFormatAlpha8 = 1;
const uint32_t kAtlasSide = 64;
const uint32_t kHeaderSize = 60;  // the header fields of a one-level bundle, padded to 4
const uint32_t kFileOffset = 64;  // where the serialized file starts in the body
const char kFileName[] = "CAB-7c1e5b2a90d34f6e8a1b2c3d4e5f6071";

void PutBE(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void PutLE(Bytes& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutCString(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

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

Bytes Body(const Bytes& file) {
    Bytes body;
    PutBE(body, 1);
    PutCString(body, kFileName);
    PutBE(body, kFileOffset);
    PutBE(body, uint32_t(file.size()));
    body.resize(kFileOffset, 0);
    body.insert(body.end(), file.begin(), file.end());
    return body;
}

// The classic framing with the real size recorded and no end marker, as the
// engine writes it: liblzma's own "alone" encoder would record the size as unknown.
Bytes CompressLzmaAlone(const Bytes& body) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6)) throw std::runtime_error("LZMA preset unavailable");
    options.ext_flags = 0;
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw std::runtime_error("LZMA encoder unavailable");
    Bytes packed(body.size() + body.size() / 2 + 1024);
    stream.next_in = body.data();
    stream.avail_in = body.size();
    stream.next_out = packed.data();
    stream.avail_out = packed.size();
    lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    packed.resize(packed.size() - stream.avail_out);
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END) throw std::runtime_error("LZMA compression failed");

    Bytes out;
    out.push_back(uint8_t((options.pb * 5 + options.lp) * 9 + options.lc));
    PutLE(out, options.dict_size, 4);
    PutLE(out, body.size(), 8);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

Bytes WebBundle(const Bytes& file) {
    Bytes body = Body(file);
    Bytes compressed = CompressLzmaAlone(body);
    uint32_t total = kHeaderSize + uint32_t(compressed.size());
    Bytes out;
    PutCString(out, "UnityWeb");
    PutBE(out, 3);
    PutCString(out, "3.x.x");
    PutCString(out, "3.5.0f5");
    PutBE(out, total);  // minimum streamed bytes: the whole bundle, one level
    PutBE(out, kHeaderSize);
    PutBE(out, 1);  // levels before streaming
    PutBE(out, 1);  // level count
    PutBE(out, uint32_t(compressed.size()));
    PutBE(out, uint32_t(body.size()));
    PutBE(out, total);
    PutBE(out, kFileOffset);  // the directory, padded up to the file
    out.resize(kHeaderSize, 0);
    out.insert(out.end(), compressed.begin(), compressed.end());
    return out;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    try {
        Bytes bundle = WebBundle(SerializedFontFile());
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
        out.close();
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrak-sample-fontbundle: %s\n", e.what());
        return 1;
    }
    return 0;
}
