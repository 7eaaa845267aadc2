#include "TextureCodec.h"

#include "DdsHeader.h"

#include <squish.h>

#include <algorithm>
#include <cstring>

namespace {
enum class Storage { Bytes, Packed16, Blocks };

// One format: its channels in stored order ("argb": alpha in the first byte,
// or in the highest bits of a little-endian 16-bit value), each of bits[i]
// bits, or its block codec.
struct CodecRow {
    int32_t format;
    Storage storage;
    const char* order;
    int bits[4];
    int squishFlags;
    PictureChannels channels;
};

const CodecRow kCodecs[] = {
    {1, Storage::Bytes, "a", {8}, 0, PictureChannels::GrayAlpha},
    {2, Storage::Packed16, "argb", {4, 4, 4, 4}, 0, PictureChannels::Rgba},
    {3, Storage::Bytes, "rgb", {8, 8, 8}, 0, PictureChannels::Rgb},
    {4, Storage::Bytes, "rgba", {8, 8, 8, 8}, 0, PictureChannels::Rgba},
    {5, Storage::Bytes, "argb", {8, 8, 8, 8}, 0, PictureChannels::Rgba},
    {7, Storage::Packed16, "rgb", {5, 6, 5}, 0, PictureChannels::Rgb},
    {10, Storage::Blocks, "", {0}, squish::kDxt1, PictureChannels::Rgb},
    {12, Storage::Blocks, "", {0}, squish::kDxt5, PictureChannels::Rgba},
    {13, Storage::Packed16, "rgba", {4, 4, 4, 4}, 0, PictureChannels::Rgba},
    {14, Storage::Bytes, "bgra", {8, 8, 8, 8}, 0, PictureChannels::Rgba},
    {26, Storage::Blocks, "", {0}, squish::kBc4, PictureChannels::Gray},
    {27, Storage::Blocks, "", {0}, squish::kBc5, PictureChannels::Rgb},
    {63, Storage::Bytes, "r", {8}, 0, PictureChannels::Gray},
};

const CodecRow* FindCodec(int32_t format) {
    for (const CodecRow& row : kCodecs)
        if (row.format == format) return &row;
    return nullptr;
}

int ChannelIndex(char channel) { return channel == 'r' ? 0 : channel == 'g' ? 1 : channel == 'b' ? 2 : 3; }

// n bits to 8 and back, each rounded to the nearest: the pair gives every
// n-bit value back, so a picture of a texture encodes to the same bytes.
uint8_t Widen(uint32_t value, int bits) {
    const uint32_t most = (1u << bits) - 1;
    return uint8_t((value * 255 + most / 2) / most);
}
uint32_t Narrow(uint8_t value, int bits) {
    const uint32_t most = (1u << bits) - 1;
    return (uint32_t(value) * most + 127) / 255;
}

// What a channel the format lacks shows: white behind an alpha-only
// texture, else black colour and full alpha.
void FillAbsent(const CodecRow& row, uint8_t* pixel) {
    const uint8_t colour = std::strcmp(row.order, "a") == 0 ? 255 : 0;
    pixel[0] = pixel[1] = pixel[2] = colour;
    pixel[3] = 255;
}

void DecodePixel(const CodecRow& row, const uint8_t* in, uint8_t* pixel) {
    FillAbsent(row, pixel);
    const size_t channels = std::strlen(row.order);
    if (row.storage == Storage::Bytes) {
        for (size_t i = 0; i < channels; ++i) pixel[ChannelIndex(row.order[i])] = in[i];
        return;
    }
    uint32_t value = uint32_t(in[0]) | uint32_t(in[1]) << 8;
    int shift = 16;
    for (size_t i = 0; i < channels; ++i) {
        shift -= row.bits[i];
        pixel[ChannelIndex(row.order[i])] = Widen((value >> shift) & ((1u << row.bits[i]) - 1), row.bits[i]);
    }
}

void EncodePixel(const CodecRow& row, const uint8_t* pixel, uint8_t* out) {
    const size_t channels = std::strlen(row.order);
    if (row.storage == Storage::Bytes) {
        for (size_t i = 0; i < channels; ++i) out[i] = pixel[ChannelIndex(row.order[i])];
        return;
    }
    uint32_t value = 0;
    int shift = 16;
    for (size_t i = 0; i < channels; ++i) {
        shift -= row.bits[i];
        value |= Narrow(pixel[ChannelIndex(row.order[i])], row.bits[i]) << shift;
    }
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

size_t StoredPixelBytes(const CodecRow& row) {
    return row.storage == Storage::Packed16 ? 2 : std::strlen(row.order);
}

// BC4 and BC5 blocks hold one or two channels each coded as a DXT5 block
// codes its alpha; libsquish encodes them but decodes only DXT, so each
// channel is decoded as the alpha of a DXT5 block and moved to its place.
void DecodeChannelBlocks(const CodecRow& row, RgbaImage& picture, const uint8_t* stored) {
    const int channels = row.squishFlags == squish::kBc5 ? 2 : 1;
    const uint32_t across = (picture.width + 3) / 4, down = (picture.height + 3) / 4;
    for (uint32_t by = 0; by < down; ++by) {
        for (uint32_t bx = 0; bx < across; ++bx) {
            for (int c = 0; c < channels; ++c) {
                uint8_t block[16] = {};
                std::memcpy(block, stored + (size_t(by) * across + bx) * 8 * channels + 8 * c, 8);
                uint8_t decoded[64];
                squish::Decompress(decoded, block, squish::kDxt5);
                for (uint32_t i = 0; i < 16; ++i) {
                    const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    if (x < picture.width && y < picture.height) picture.Row(y)[x * 4 + c] = decoded[i * 4 + 3];
                }
            }
        }
    }
}

// The stored bytes of a level as a picture in the engine's row order.
RgbaImage DecodeStored(const CodecRow& row, uint32_t width, uint32_t height, const uint8_t* stored) {
    RgbaImage picture(width, height);
    if (row.storage == Storage::Blocks) {
        if (row.squishFlags == squish::kBc4 || row.squishFlags == squish::kBc5)
            DecodeChannelBlocks(row, picture, stored);
        else
            squish::DecompressImage(picture.pixels.data(), int(width), int(height), stored, row.squishFlags);
        for (size_t i = 0; i < picture.pixels.size(); i += 4) {
            uint8_t* pixel = &picture.pixels[i];
            if (row.channels == PictureChannels::Gray) pixel[1] = pixel[2] = pixel[0];
            if (row.channels != PictureChannels::Rgba && row.channels != PictureChannels::GrayAlpha) pixel[3] = 255;
        }
        return picture;
    }
    const size_t step = StoredPixelBytes(row);
    const size_t count = size_t(width) * height;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pixel = &picture.pixels[i * 4];
        DecodePixel(row, stored + i * step, pixel);
        if (row.channels == PictureChannels::Gray) pixel[1] = pixel[2] = pixel[0];
    }
    return picture;
}

// A picture in the engine's row order as the stored bytes of one level.
Bytes EncodeStored(const CodecRow& row, const RgbaImage& picture) {
    Bytes stored(LevelSize(row.format, picture.width, picture.height));
    if (row.storage == Storage::Blocks) {
        // squish leaves the pixels outside a partial block out of its fit.
        squish::CompressImage(picture.pixels.data(), int(picture.width), int(picture.height), stored.data(),
                              row.squishFlags | squish::kColourClusterFit);
        return stored;
    }
    const size_t step = StoredPixelBytes(row);
    const size_t count = size_t(picture.width) * picture.height;
    for (size_t i = 0; i < count; ++i) EncodePixel(row, &picture.pixels[i * 4], &stored[i * step]);
    return stored;
}

// Rounded mean of the pixels of a box, each channel alone.
void MeanOf(const uint8_t* const* pixels, unsigned count, uint8_t* out) {
    for (int c = 0; c < 4; ++c) {
        unsigned sum = 0;
        for (unsigned i = 0; i < count; ++i) sum += pixels[i][c];
        out[c] = uint8_t((sum + count / 2) / count);
    }
}

// The next level of a picture in the engine's row order.
RgbaImage HalfStored(const RgbaImage& above) {
    const uint32_t width = above.width > 1 ? above.width / 2 : 1;
    const uint32_t height = above.height > 1 ? above.height / 2 : 1;
    RgbaImage level(width, height);
    const uint32_t across = above.width > 1 ? 2 : 1, down = above.height > 1 ? 2 : 1;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* box[4];
            unsigned count = 0;
            for (uint32_t dy = 0; dy < down; ++dy)
                for (uint32_t dx = 0; dx < across; ++dx) box[count++] = above.Row(y * down + dy) + (x * across + dx) * 4;
            MeanOf(box, count, level.Row(y) + x * 4);
        }
    }
    return level;
}
}  // namespace

void FlipRows(RgbaImage& image) {
    const size_t rowBytes = size_t(image.width) * 4;
    for (uint32_t top = 0, bottom = image.height ? image.height - 1 : 0; top < bottom; ++top, --bottom)
        std::swap_ranges(image.Row(top), image.Row(top) + rowBytes, image.Row(bottom));
}

bool HasPictureForm(int32_t textureFormat) { return FindCodec(textureFormat) != nullptr; }

PictureChannels ChannelsOf(int32_t textureFormat) {
    const CodecRow* row = FindCodec(textureFormat);
    return row ? row->channels : PictureChannels::Rgba;
}

uint64_t LevelSize(int32_t textureFormat, uint32_t width, uint32_t height) {
    DdsPixelFormat format;
    return DdsPixelFormatFor(textureFormat, format) ? DdsLevelSize(format, width, height) : 0;
}

RgbaImage DecodeLevel(int32_t textureFormat, uint32_t width, uint32_t height, const uint8_t* stored) {
    const CodecRow* row = FindCodec(textureFormat);
    if (!row) return RgbaImage();
    RgbaImage picture = DecodeStored(*row, width, height, stored);
    FlipRows(picture);
    return picture;
}

Bytes EncodeLevel(int32_t textureFormat, const RgbaImage& picture) { return EncodeChain(textureFormat, picture, 1); }

RgbaImage HalfLevel(const RgbaImage& picture) {
    RgbaImage level = picture;
    FlipRows(level);
    level = HalfStored(level);
    FlipRows(level);
    return level;
}

Bytes EncodeChain(int32_t textureFormat, const RgbaImage& picture, uint32_t levels) {
    const CodecRow* row = FindCodec(textureFormat);
    if (!row) return Bytes();
    RgbaImage level = picture;
    FlipRows(level);
    Bytes stored;
    for (uint32_t i = 0; i < levels; ++i) {
        if (i > 0) level = HalfStored(level);
        Bytes bytes = EncodeStored(*row, level);
        stored.insert(stored.end(), bytes.begin(), bytes.end());
    }
    return stored;
}
