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

namespace {
struct PngOutput {
    Bytes* bytes;
};

void WriteToBytes(png_structp png, png_bytep data, size_t length) {
    Bytes& out = *static_cast<PngOutput*>(png_get_io_ptr(png))->bytes;
    out.insert(out.end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng reports an error by a long jump back to the writer, with the text.
void RecordError(png_structp png, png_const_charp message) {
    *static_cast<CStringA*>(png_get_error_ptr(png)) = CStringA("libpng: ") + message;
    png_longjmp(png, 1);
}
}  // namespace

// Written by libpng's own writer rather than its simplified one, so that the
// compression can be chosen: a texture export writes many large pictures,
// and zlib's fastest levels with one filter take a fraction of the default's
// time for files a little larger.
bool EncodePng(const RgbaImage& picture, PictureChannels channels, Bytes& png, CStringA& cause) {
    static const int kColourTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGB_ALPHA};
    const PngLayout layout = LayoutOf(channels);
    Bytes samples(size_t(picture.width) * picture.height * layout.count);
    for (size_t i = 0, n = size_t(picture.width) * picture.height; i < n; ++i)
        for (int c = 0; c < layout.count; ++c) samples[i * layout.count + c] = picture.pixels[i * 4 + layout.from[c]];
    png.clear();
    PngOutput output{&png};
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &cause, RecordError, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        png_destroy_write_struct(&writer, nullptr);
        cause = "libpng: out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        png.clear();
        return false;
    }
    png_set_write_fn(writer, &output, WriteToBytes, FlushNothing);
    png_set_compression_level(writer, 3);
    png_set_filter(writer, 0, PNG_FILTER_UP);
    png_set_IHDR(writer, info, picture.width, picture.height, 8, kColourTypes[static_cast<int>(channels)],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    const size_t rowBytes = size_t(picture.width) * layout.count;
    for (uint32_t y = 0; y < picture.height; ++y) png_write_row(writer, samples.data() + y * rowBytes);
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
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
