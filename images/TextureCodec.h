#pragma once
// The texture formats whose pixels are turned into a picture and back here:
// each described by a row of data (its channels and their bits, or its block
// codec), decoded to and encoded from RgbaImage. Block formats go through
// libsquish. Rows are the engine's (bottom first) in the stored bytes, the
// picture's (top first) in the RgbaImage.
#include "Bytes.h"
#include "RgbaImage.h"

#include <cstdint>

// Which channels an image file of the texture carries.
enum class PictureChannels { Gray, GrayAlpha, Rgb, Rgba };

// True when the format has a picture form here.
bool HasPictureForm(int32_t textureFormat);
PictureChannels ChannelsOf(int32_t textureFormat);

// Bytes of one level of the given size in that format.
uint64_t LevelSize(int32_t textureFormat, uint32_t width, uint32_t height);

// The level's stored bytes (at least LevelSize of them) as a picture.
RgbaImage DecodeLevel(int32_t textureFormat, uint32_t width, uint32_t height, const uint8_t* stored);
// A picture as the stored bytes of one level.
Bytes EncodeLevel(int32_t textureFormat, const RgbaImage& picture);
// The next level down: each pixel the mean of a 2x2 box of the level above,
// taken in the engine's row order (from the bottom row), a side of 1 kept.
RgbaImage HalfLevel(const RgbaImage& picture);
// The picture and levels-1 levels below it, each made from the one above,
// as the stored bytes of the whole chain.
Bytes EncodeChain(int32_t textureFormat, const RgbaImage& picture, uint32_t levels);
