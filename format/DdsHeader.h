#pragma once
// The 128-byte header of a DDS file (magic and header structure) for the
// texture formats whose stored pixels a DDS file can describe as they are, or
// as the repacker reorders them: written by the exporter, compared by the check.
#include "ObjectFields.h"

#include <cstdint>
#include <vector>

struct DdsPixelFormat {
    uint32_t flags;
    uint32_t fourCC;
    uint32_t bitCount;     // bits per pixel; 0 for block-compressed formats
    uint32_t masks[4];     // red, green, blue, alpha
    uint32_t blockBytes;   // bytes per 4x4 block; 0 for uncompressed formats
};

// "DXT1", "RGB24", ...: the format's name; "" for a code with no DDS form here.
const char* TextureFormatName(int32_t textureFormat);
// The name of any texture format code the engine uses ("BC7", "ETC_RGB4");
// "unknown" for a code it does not.
const char* AnyTextureFormatName(int32_t textureFormat);
// False for a texture format code with no DDS form here.
bool DdsPixelFormatFor(int32_t textureFormat, DdsPixelFormat& format);
// Bytes of one mip level of the given size.
uint64_t DdsLevelSize(const DdsPixelFormat& format, uint32_t width, uint32_t height);
// Mip levels that the pixel data holds, counted from the full size down while
// whole levels fit; 1 when it holds no more than one.
uint32_t DdsLevelCount(const DdsPixelFormat& format, uint32_t width, uint32_t height, uint64_t pixelLength);
// Bytes of the pixel data: one level, or the full chain down to 1x1.
uint64_t DdsPixelDataSize(const DdsPixelFormat& format, uint32_t width, uint32_t height, bool fullChain);
// Levels of the full chain from that size down to 1x1.
uint32_t FullChainLevels(uint32_t width, uint32_t height);
// The pixel data of the first levels (at least one) of that size and format.
uint64_t DdsPixelDataSizeOfLevels(const DdsPixelFormat& format, uint32_t width, uint32_t height, uint32_t levels);
// True when the pixel format that a DDS file's header describes is format:
// the same four-character code, or the same bit count and masks.
bool DdsPixelFormatMatches(const DdsPixelFormat& format, const ImageView& file);
// The four-character code of a DDS file's header, 0 when it announces none.
uint32_t DdsFourCC(const ImageView& file);
const uint32_t kDdsFourCCDX10 = 0x30315844;  // "DX10": an extended header follows

std::vector<unsigned char> BuildDdsHeader(const DdsPixelFormat& format, uint32_t width, uint32_t height,
                                          uint32_t levelCount);
