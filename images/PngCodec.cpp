#include "PngCodec.h"

#include <png.h>

#include <cstring>

namespace {
// The libpng format of the channels, and where each lies in an RGBA pixel.
struct PngLayout {
    png_uint_32 format;
    int count;
    int from[4];
};

PngLayout LayoutOf(PictureChannels channels) {
    switch (channels) {
    case PictureChannels::Gray: return {PNG_FORMAT_GRAY, 1, {0}};
    case PictureChannels::GrayAlpha: return {PNG_FORMAT_GA, 2, {0, 3}};
    case PictureChannels::Rgb: return {PNG_FORMAT_RGB, 3, {0, 1, 2}};
    case PictureChannels::Rgba: break;
    }
    return {PNG_FORMAT_RGBA, 4, {0, 1, 2, 3}};
}

// The largest picture taken: its RGBA pixels must fit the 32-bit programs' memory.
const uint64_t kMostPixels = 16384u * 16384u;
}  // namespace

bool EncodePng(const RgbaImage& picture, PictureChannels channels, Bytes& png, CStringA& cause) {
    const PngLayout layout = LayoutOf(channels);
    Bytes samples(size_t(picture.width) * picture.height * layout.count);
    for (size_t i = 0, n = size_t(picture.width) * picture.height; i < n; ++i)
        for (int c = 0; c < layout.count; ++c) samples[i * layout.count + c] = picture.pixels[i * 4 + layout.from[c]];
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = layout.format;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr)) {
        cause = CStringA("libpng: ") + image.message;
        return false;
    }
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, samples.data(), 0, nullptr)) {
        cause = CStringA("libpng: ") + image.message;
        png.clear();
        return false;
    }
    png.resize(size);
    return true;
}

bool DecodePng(const Bytes& png, RgbaImage& picture, CStringA& cause) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        cause = CStringA("not a PNG file that libpng reads (") + image.message + ")";
        return false;
    }
    if (uint64_t(image.width) * image.height > kMostPixels) {
        png_image_free(&image);
        cause.Format("a PNG of %ux%u pixels is larger than the %u pixels taken", unsigned(image.width),
                     unsigned(image.height), unsigned(kMostPixels));
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    picture = RgbaImage(image.width, image.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        cause = CStringA("a broken PNG file (libpng: ") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}
