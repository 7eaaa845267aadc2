// Host program that writes what the picture and font benchmarks time:
//   textures <asset file> <side> <count> [<format>]   count textures of side x
//       side with mips, a third each DXT1, DXT5 and RGBA32 (or all of the
//       format), of a picture like a painted one
//   png <png file> <side>                  that picture as a PNG
//   font <asset file>                      a 3.5 file with one dynamic Font object
//   po <po file> <font file> <count>       a PO file whose translations use
//       count distinct CJK characters that the font covers
//   psnr <png file>                         the PSNR of the picture through
//       DXT1 (colour), DXT5 (colour and alpha) and BC4 (red) and back
#include "DdsHeader.h"
#include "FontFile.h"
#include "PngCodec.h"
#include "SerializedFileBuilder.h"
#include "TextureCodec.h"
#include "WholeFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Gradients, edges and a little noise, as photographs and painted textures
// have: blocks of one colour would take the encoder no time at all.
RgbaImage TexturePicture(uint32_t side) {
    RgbaImage picture(side, side);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            uint8_t* p = picture.Row(y) + x * 4;
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) % 17) - 8;
            const auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            p[0] = clamp(int(x * 255 / side) + noise);
            p[1] = clamp(int(y * 255 / side) - noise);
            p[2] = clamp((((x / 64 + y / 64) % 2) ? 200 : 40) + noise);
            p[3] = clamp(int(255 - (x + y) * 127 / side) + noise / 2);
        }
    return picture;
}

int Textures(const char* path, uint32_t side, uint32_t count, int32_t only) {
    const RgbaImage picture = TexturePicture(side);
    const int32_t formats[] = {10, 12, 4};
    SerializedFileBuilder b;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t format = only ? only : formats[i % 3];
        b.AddObject(28, TextureData("texture" + std::to_string(i), side, side, format,
                                    EncodeChain(format, picture, FullChainLevels(side, side)), true));
    }
    WriteFileBytes(path, b.Build().bytes);
    return 0;
}

int Png(const char* path, uint32_t side) {
    Bytes png;
    CStringA cause;
    if (!EncodePng(TexturePicture(side), PictureChannels::Rgba, png, cause)) {
        std::fprintf(stderr, "%s\n", cause.GetString());
        return 1;
    }
    WriteFileBytes(path, png);
    return 0;
}

int Font(const char* path) {
    FontObject font;
    font.name = "Dialogue";
    // Bytes standing for the game's own font, which covers no characters.
    font.fontData = Bytes(64, 0);
    WriteFileBytes(path, SerializedFileBuilder().AddObject(128, FontObjectData(font)).Build().bytes);
    return 0;
}

int Po(const char* path, const char* fontPath, uint32_t count) {
    const std::set<uint32_t> covered = FontCharacters(ReadFileBytes(fontPath));
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    uint32_t taken = 0, entry = 0;
    std::string line;
    for (uint32_t c : covered) {
        if (c < 0x4E00 || c > 0x9FFF) continue;
        if (taken++ == count) break;
        line += char(0xE0 | (c >> 12));
        line += char(0x80 | ((c >> 6) & 0x3F));
        line += char(0x80 | (c & 0x3F));
        if (taken % 20 == 0 || taken == count) {
            po += "\nmsgid \"line " + std::to_string(entry++) + "\"\nmsgstr \"" + line + "\"\n";
            line.clear();
        }
    }
    WriteFileBytes(path, Bytes(po.begin(), po.end()));
    return 0;
}
double Psnr(const RgbaImage& a, const RgbaImage& b, int channels) {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); i += 4)
        for (int c = 0; c < channels; ++c, ++count) {
            const double d = double(a.pixels[i + c]) - double(b.pixels[i + c]);
            sum += d * d;
        }
    return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / (sum / count));
}

int PsnrOf(const char* path) {
    RgbaImage picture;
    CStringA cause;
    if (!DecodePng(ReadFileBytes(path), picture, cause)) {
        std::fprintf(stderr, "%s: %s\n", path, cause.GetString());
        return 1;
    }
    std::printf("%s %ux%u:", path, picture.width, picture.height);
    const struct { int32_t format; int channels; } formats[] = {{10, 3}, {12, 4}, {26, 1}};
    for (const auto& f : formats) {
        const Bytes stored = EncodeLevel(f.format, picture);
        const RgbaImage back = DecodeLevel(f.format, picture.width, picture.height, stored.data());
        std::printf(" %s %.2f dB", AnyTextureFormatName(f.format), Psnr(picture, back, f.channels));
    }
    std::printf("\n");
    return 0;
}
}  // namespace

int main(int argc, char* argv[]) {
    try {
        if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "textures") == 0)
            return Textures(argv[2], std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10),
                            argc == 6 ? std::atoi(argv[5]) : 0);
        if (argc == 4 && std::strcmp(argv[1], "png") == 0) return Png(argv[2], std::strtoul(argv[3], nullptr, 10));
        if (argc == 3 && std::strcmp(argv[1], "font") == 0) return Font(argv[2]);
        if (argc == 3 && std::strcmp(argv[1], "psnr") == 0) return PsnrOf(argv[2]);
        if (argc == 5 && std::strcmp(argv[1], "po") == 0) return Po(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrak-bench-images: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: ostrak-bench-images textures <asset> <side> <count> | png <file> <side> | "
                         "font <asset> | po <file> <font> <count> | psnr <png>\n");
    return 2;
}
