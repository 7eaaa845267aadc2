// Writes an asset file with one texture of every format whose DDS form an
// image tool can read, and prints the pixels a tool must show for each:
// "<dds file> <x> <y> <red> <green> <blue> <alpha> <tool>", one per line.
#include "SerializedFileBuilder.h"
#include "WholeFile.h"

#include <cstdio>
#include <string>

namespace {
struct Colour {
    uint8_t r, g, b, a;
};

const Colour kColours[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 64}, {10, 20, 30, 0}};

void AppendU16(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Expect(const std::string& file, int x, int y, Colour c, const char* tool) {
    std::printf("%s %d %d %u %u %u %u %s\n", file.c_str(), x, y, c.r, c.g, c.b, c.a, tool);
}

// Four colours of a 2x2 texture in the byte order of the stored format.
Bytes TwoByTwo(const char* order) {
    Bytes out;
    for (const Colour& c : kColours)
        for (const char* p = order; *p; ++p) out.push_back(*p == 'r' ? c.r : *p == 'g' ? c.g : *p == 'b' ? c.b : c.a);
    return out;
}

void ExpectTwoByTwo(const std::string& file, bool alpha, const char* tool) {
    for (int i = 0; i < 4; ++i) {
        Colour c = kColours[i];
        if (!alpha) c.a = 255;
        Expect(file, i % 2, i / 2, c, tool);
    }
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset file>\n", argv[0]);
        return 2;
    }
    SerializedFileBuilder b;
    b.AddObject(49, TextAssetData("common", "ID;EN\r\n1;Yes\r\n"));

    b.AddObject(28, TextureData("rgb24", 2, 2, 3, TwoByTwo("rgb")));
    ExpectTwoByTwo("1_rgb24.dds", false, "convert");
    b.AddObject(28, TextureData("argb32", 2, 2, 5, TwoByTwo("argb")));
    ExpectTwoByTwo("2_argb32.dds", true, "convert");
    // The converter reads every 32-bit DDS as blue, green, red, alpha whatever
    // its masks say; this one is checked with a reader that honours them.
    b.AddObject(28, TextureData("rgba32", 2, 2, 4, TwoByTwo("rgba")));
    ExpectTwoByTwo("3_rgba32.dds", true, "pillow");

    Bytes rgb565, argb4444;
    for (uint16_t v : {0xF800, 0x07E0, 0x001F, 0xFFFF}) AppendU16(rgb565, v);
    b.AddObject(28, TextureData("rgb565", 2, 2, 7, rgb565));
    Expect("4_rgb565.dds", 0, 0, {255, 0, 0, 255}, "convert");
    Expect("4_rgb565.dds", 1, 0, {0, 255, 0, 255}, "convert");
    Expect("4_rgb565.dds", 0, 1, {0, 0, 255, 255}, "convert");
    for (uint16_t v : {0xFF00, 0xF0F0, 0x800F, 0x0FFF}) AppendU16(argb4444, v);
    b.AddObject(28, TextureData("argb4444", 2, 2, 2, argb4444));
    Expect("5_argb4444.dds", 0, 0, {255, 0, 0, 255}, "convert");
    Expect("5_argb4444.dds", 1, 0, {0, 255, 0, 255}, "convert");
    Expect("5_argb4444.dds", 0, 1, {0, 0, 255, 136}, "convert");
    Expect("5_argb4444.dds", 1, 1, {255, 255, 255, 0}, "convert");

    // DXT1: red, then a row of blue (colour index 1), then red again.
    Bytes dxt1;
    AppendU16(dxt1, 0xF800);
    AppendU16(dxt1, 0x001F);
    for (uint8_t row : {0x00, 0x55, 0x00, 0x00}) dxt1.push_back(row);
    b.AddObject(28, TextureData("dxt1", 4, 4, 10, dxt1));
    Expect("6_dxt1.dds", 0, 0, {255, 0, 0, 255}, "convert");
    Expect("6_dxt1.dds", 3, 1, {0, 0, 255, 255}, "convert");
    Expect("6_dxt1.dds", 2, 3, {255, 0, 0, 255}, "convert");

    // DXT5: green everywhere; alpha 255 but for the first pixel (alpha index 1: 0).
    Bytes dxt5{255, 0, 1, 0, 0, 0, 0, 0};
    AppendU16(dxt5, 0x07E0);
    AppendU16(dxt5, 0x001F);
    for (int i = 0; i < 4; ++i) dxt5.push_back(0);
    b.AddObject(28, TextureData("dxt5", 4, 4, 12, dxt5));
    Expect("7_dxt5.dds", 0, 0, {0, 255, 0, 0}, "convert");
    Expect("7_dxt5.dds", 1, 0, {0, 255, 0, 255}, "convert");

    // RGB24 with mip levels 4x4, 2x2, 1x1: the tools show the first.
    Bytes mips;
    for (int i = 0; i < 16 + 4 + 1; ++i) {
        const Colour& c = kColours[i < 16 ? i % 4 : 3];
        mips.insert(mips.end(), {c.r, c.g, c.b});
    }
    b.AddObject(28, TextureData("mips", 4, 4, 3, mips, true));
    Expect("8_mips.dds", 1, 0, {0, 255, 0, 255}, "convert");
    Expect("8_mips.dds", 2, 3, {0, 0, 255, 255}, "convert");

    b.AddObject(-1, TextBoxData("Hello"));
    b.AddObject(128, FontData("Arial", Bytes(20, 7)));
    b.AddObject(-1, TextBoxData("World"));

    Bytes file = b.Build().bytes;
    CStringA cause;
    if (!WriteWholeFile(argv[1], file, cause)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], cause.GetString());
        return 1;
    }
    return 0;
}
