/*
 * Maps texture format codes to DDS pixel formats and does the size arithmetic and header building
 * for DDS files. DdsPixelFormatFor turns a code into a DdsPixelFormat, and the size functions,
 * BuildDdsHeader and DdsPixelFormatMatches work from that value, so writing and checking rest on
 * the same row of kFormats. A nonzero blockBytes selects block arithmetic; otherwise bitCount
 * gives the size. Mip chains halve both sides through Half.
 */
#include "DdsHeader.h"

namespace {
// DDSD bits go into the header's flags, DDPF bits into the pixel format's flags and DDSCAPS bits
// into the caps. The offsets include the 4-byte magic, so they are 4 more than within the header
// structure.
enum : uint32_t {
    DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8, DDSD_PIXELFORMAT = 0x1000,
    DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000,
    DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
    DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000,
    // File offsets of the pixel format's fields.
    kPixelFormatFlags = 80, kPixelFormatFourCC = 84, kPixelFormatBitCount = 88, kPixelFormatMasks = 92,
};

// The first character becomes the lowest byte, so the little-endian value reads as text in the
// file: "DXT1" gives 0x31545844. The step through uint8_t keeps a signed char from spreading its
// sign bit.
constexpr uint32_t FourCC(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

struct FormatRow {
    int32_t textureFormat;
    DdsPixelFormat pixelFormat;
    const char* name;
};

// Masks describe the bytes as the DDS file holds them: for RGB24 and ARGB32
// that is after the repacker's reordering (blue first), for the rest as stored.
const FormatRow kFormats[] = {
    {1, {DDPF_ALPHA, 0, 8, {0, 0, 0, 0xFF}, 0}, "Alpha8"},
    {2, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0}, "ARGB4444"},
    {3, {DDPF_RGB, 0, 24, {0xFF0000, 0xFF00, 0xFF, 0}, 0}, "RGB24"},
    {4, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, 0}, "RGBA32"},
    {5, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, 0}, "ARGB32"},
    {7, {DDPF_RGB, 0, 16, {0xF800, 0x07E0, 0x001F, 0}, 0}, "RGB565"},
    {10, {DDPF_FOURCC, FourCC("DXT1"), 0, {0, 0, 0, 0}, 8}, "DXT1"},
    {12, {DDPF_FOURCC, FourCC("DXT5"), 0, {0, 0, 0, 0}, 16}, "DXT5"},
    {13, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, {0xF000, 0x0F00, 0x00F0, 0x000F}, 0}, "RGBA4444"},
    {14, {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, 0}, "BGRA32"},
    {26, {DDPF_FOURCC, FourCC("ATI1"), 0, {0, 0, 0, 0}, 8}, "BC4"},
    {27, {DDPF_FOURCC, FourCC("ATI2"), 0, {0, 0, 0, 0}, 16}, "BC5"},
    {63, {DDPF_RGB, 0, 8, {0xFF, 0, 0, 0}, 0}, "R8"},
};

// The engine's other format codes, named in the notes.
struct NameRow {
    int32_t format;
    const char* name;
};
// These codes have a name but no pixel format. A code added to kFormats should leave this list, as
// that table is searched first.
const NameRow kOtherNames[] = {
    {9, "R16"}, {15, "RHalf"}, {16, "RGHalf"}, {17, "RGBAHalf"}, {18, "RFloat"}, {19, "RGFloat"},
    {20, "RGBAFloat"}, {21, "YUY2"}, {22, "RGB9e5Float"}, {24, "BC6H"}, {25, "BC7"},
    {28, "DXT1Crunched"}, {29, "DXT5Crunched"}, {30, "PVRTC_RGB2"}, {31, "PVRTC_RGBA2"},
    {32, "PVRTC_RGB4"}, {33, "PVRTC_RGBA4"}, {34, "ETC_RGB4"}, {35, "ATC_RGB4"}, {36, "ATC_RGBA8"},
    {41, "EAC_R"}, {42, "EAC_R_SIGNED"}, {43, "EAC_RG"}, {44, "EAC_RG_SIGNED"}, {45, "ETC2_RGB"},
    {46, "ETC2_RGBA1"}, {47, "ETC2_RGBA8"}, {48, "ASTC_RGB_4x4"}, {49, "ASTC_RGB_5x5"},
    {50, "ASTC_RGB_6x6"}, {51, "ASTC_RGB_8x8"}, {52, "ASTC_RGB_10x10"}, {53, "ASTC_RGB_12x12"},
    {54, "ASTC_RGBA_4x4"}, {55, "ASTC_RGBA_5x5"}, {56, "ASTC_RGBA_6x6"}, {57, "ASTC_RGBA_8x8"},
    {58, "ASTC_RGBA_10x10"}, {59, "ASTC_RGBA_12x12"}, {60, "ETC_RGB4_3DS"}, {61, "ETC_RGBA8_3DS"},
    {62, "RG16"}, {64, "ETC_RGB4Crunched"}, {65, "ETC2_RGBA8Crunched"},
};

// Writes little-endian whatever the host's order. There is no bounds check: out must already reach
// offset + 4.
void Put32(std::vector<unsigned char>& out, uint32_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[offset + i] = uint8_t(value >> (8 * i));
}

// Rounds down but stays at 1, so 5 gives 2 and a 4x1 level is followed by 2x1.
uint32_t Half(uint32_t n) { return n > 1 ? n / 2 : 1; }
}  // namespace

const char* TextureFormatName(int32_t textureFormat) {
    for (const FormatRow& row : kFormats)
        if (row.textureFormat == textureFormat) return row.name;
    return "";
}

const char* AnyTextureFormatName(int32_t textureFormat) {
    const char* name = TextureFormatName(textureFormat);
    if (*name) return name;
    for (const NameRow& row : kOtherNames)
        if (row.format == textureFormat) return row.name;
    return "unknown";
}

bool DdsPixelFormatFor(int32_t textureFormat, DdsPixelFormat& format) {
    for (const FormatRow& row : kFormats) {
        if (row.textureFormat != textureFormat) continue;
        format = row.pixelFormat;
        return true;
    }
    return false;
}

// Blocks are counted rounded up: 10x6 in DXT1 takes 3 * 2 blocks of 8 bytes, 48 in all, and a 1x1
// level still takes one whole block.
uint64_t DdsLevelSize(const DdsPixelFormat& format, uint32_t width, uint32_t height) {
    if (format.blockBytes != 0) {
        uint64_t across = (uint64_t(width) + 3) / 4, down = (uint64_t(height) + 3) / 4;
        return (across ? across : 1) * (down ? down : 1) * format.blockBytes;
    }
    // Each row is rounded up to whole bytes before the height is applied, with no padding to 4
    // bytes: RGB24 at 5x3 takes 15 * 3 = 45.
    return (uint64_t(width) * format.bitCount + 7) / 8 * height;
}

// For 8x8 in DXT1 the levels take 32, 8, 8 and 8 bytes, so 56 bytes hold four levels and 45 bytes
// hold two.
uint32_t DdsLevelCount(const DdsPixelFormat& format, uint32_t width, uint32_t height, uint64_t pixelLength) {
    uint32_t levels = 0;
    uint64_t used = 0;
    for (;;) {
        uint64_t level = DdsLevelSize(format, width, height);
        if (level == 0 || used + level > pixelLength) break;
        used += level;
        ++levels;
        // Half never goes below 1, so without this stop any surplus bytes would be counted as
        // further 1x1 levels.
        if (width <= 1 && height <= 1) break;
        width = Half(width);
        height = Half(height);
    }
    // The result is 1 even when not one whole level fits, so it does not prove that the data is
    // long enough.
    return levels > 1 ? levels : 1;
}

uint64_t DdsPixelDataSize(const DdsPixelFormat& format, uint32_t width, uint32_t height, bool fullChain) {
    uint64_t total = DdsLevelSize(format, width, height);
    while (fullChain && (width > 1 || height > 1)) {
        width = Half(width);
        height = Half(height);
        total += DdsLevelSize(format, width, height);
    }
    return total;
}

// The longer side decides: 8x2 goes through 4x1 and 2x1 to 1x1, which makes 4 levels.
uint32_t FullChainLevels(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    for (; width > 1 || height > 1; ++levels) {
        width = Half(width);
        height = Half(height);
    }
    return levels;
}

// Does not stop at 1x1: each level asked for beyond the full chain adds another smallest level.
// Callers can bound levels with FullChainLevels.
uint64_t DdsPixelDataSizeOfLevels(const DdsPixelFormat& format, uint32_t width, uint32_t height, uint32_t levels) {
    uint64_t total = DdsLevelSize(format, width, height);
    for (uint32_t level = 1; level < levels; ++level) {
        width = Half(width);
        height = Half(height);
        total += DdsLevelSize(format, width, height);
    }
    return total;
}

// The code's field counts only when DDPF_FOURCC is set; without the flag the answer is 0, whatever
// the field holds.
uint32_t DdsFourCC(const ImageView& file) {
    uint32_t flags = 0, fourCC = 0;
    file.ReadU32LE(kPixelFormatFlags, flags);
    file.ReadU32LE(kPixelFormatFourCC, fourCC);
    return (flags & DDPF_FOURCC) ? fourCC : 0;
}

bool DdsPixelFormatMatches(const DdsPixelFormat& format, const ImageView& file) {
    // Block formats are told apart by their code alone; the bit count and masks are not looked at.
    if (format.blockBytes != 0) return DdsFourCC(file) == format.fourCC;
    uint32_t bitCount = 0, mask = 0;
    if (DdsFourCC(file) != 0 || !file.ReadU32LE(kPixelFormatBitCount, bitCount) || bitCount != format.bitCount)
        return false;
    // All four masks must agree, which separates formats of equal bit count: Alpha8 and R8 both
    // have 8 bits, but one fills the alpha mask and the other the red.
    for (int i = 0; i < 4; ++i) {
        if (!file.ReadU32LE(kPixelFormatMasks + 4 * i, mask) || mask != format.masks[i]) return false;
    }
    return true;
}

std::vector<unsigned char> BuildDdsHeader(const DdsPixelFormat& format, uint32_t width, uint32_t height,
                                          uint32_t levelCount) {
    // The zero fill covers every field not set below, the reserved ones included.
    std::vector<unsigned char> header(kDdsHeaderSize, 0);
    header[0] = 'D'; header[1] = 'D'; header[2] = 'S'; header[3] = ' ';
    const bool compressed = format.blockBytes != 0;
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    flags |= compressed ? DDSD_LINEARSIZE : DDSD_PITCH;
    uint32_t caps = DDSCAPS_TEXTURE;
    if (levelCount > 1) {
        flags |= DDSD_MIPMAPCOUNT;
        caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    }
    // One field has two meanings, told apart by the flag chosen above: the bytes of the whole top
    // level for block formats (32768 for 256x256 in DXT1), or the bytes of one row (768 for RGB24
    // at width 256).
    uint64_t pitch = compressed ? DdsLevelSize(format, width, height) : (uint64_t(width) * format.bitCount + 7) / 8;
    // The structure's own size, without the 4-byte magic.
    Put32(header, 4, 124);
    Put32(header, 8, flags);
    Put32(header, kDdsHeight, height);
    Put32(header, kDdsWidth, width);
    Put32(header, 20, pitch > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(pitch));
    // A single level is written as 0, in step with DDSD_MIPMAPCOUNT being left out.
    Put32(header, 28, levelCount > 1 ? levelCount : 0);
    Put32(header, 76, 32);  // the pixel format's own size
    Put32(header, kPixelFormatFlags, format.flags);
    Put32(header, kPixelFormatFourCC, format.fourCC);
    Put32(header, kPixelFormatBitCount, format.bitCount);
    for (int i = 0; i < 4; ++i) Put32(header, kPixelFormatMasks + 4 * i, format.masks[i]);
    Put32(header, 108, caps);
    return header;
}
