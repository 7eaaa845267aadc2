/*
 * Carries a texture's first level out as a PNG, and a PNG or a picture back in as a DDS file.
 * Going out, ReadPlannedTexture supplies the header and WhyNoPng must have given an empty text
 * before TexturePngFile runs, which tests neither format nor size itself. Coming in, DdsFromPng
 * decodes and checks the size, then hands over to DdsFromPicture, which encodes the chain of
 * levels and puts a DDS header before it.
 */
#include "TextureFiles.h"

#include "DdsHeader.h"
#include "FileReadAt.h"
#include "PngCodec.h"
#include "TextureCodec.h"

namespace {
CStringA FormatText(int32_t format) {
    CStringA text;
    text.Format("texture format %d (%s)", static_cast<int>(format), AnyTextureFormatName(format));
    return text;
}

// The levels of the new picture: the texture's own count, or, for a new
// size, a full chain again where the texture had one.
uint32_t LevelsFor(const TextureHeader& header, uint32_t width, uint32_t height) {
    // The result is not tested here, as DdsFromPicture has already found a DDS format for this
    // header.
    DdsPixelFormat format;
    DdsPixelFormatFor(header.format, format);
    // A header holds either a count, where 0 is taken as 1, or a mere flag, and then the count is
    // worked out from the length of the data.
    const uint32_t stored = header.mipIsCount ? (header.mipCount == 0 ? 1 : header.mipCount)
                            : header.mipMap ? DdsLevelCount(format, header.width, header.height, header.imageDataSize)
                                            : 1;
    if (width == header.width && height == header.height) return stored;
    // A 256x256 texture with all 9 levels gets 10 at 512x512; one with 4 levels keeps 4 there, but
    // gets 3 at 4x4.
    const uint32_t full = FullChainLevels(width, height);
    if (stored == FullChainLevels(header.width, header.height)) return full;
    return stored < full ? stored : full;
}
}  // namespace

CStringA PngFileName(const ObjectPlan& plan) {
    CStringA name = plan.fileName;
    // Drops a four-character extension, so "5_logo.dds" gives "5_logo.png"; a name of four
    // characters or fewer stays whole.
    if (name.GetLength() > 4) name = name.Left(name.GetLength() - 4);
    return name + ".png";
}

bool ReadPlannedTexture(CFile&, const ObjectPlan& plan, TextureHeader& header, Failure& failure) {
    // The fields come from the plan and the file is not read; pixelsAt is 0 where none were found.
    if (plan.kind != ObjectKind::Texture || plan.texture.pixelsAt == 0) {
        failure = Failure(FileRole::AssetFile, "no texture fields before the pixels");
        return false;
    }
    header = plan.texture;
    return true;
}

CStringA WhyNoPng(const ObjectPlan& plan, const TextureHeader& header) {
    if (!HasPictureForm(header.format)) return FormatText(header.format) + " has no PNG form here";
    if (header.width == 0 || header.height == 0) return "it is an empty texture (0 pixels)";
    // Compares the first level only: 4x4 pixels of 4 bytes need 64 bytes, so a content of 60 is
    // refused.
    if (LevelSize(header.format, header.width, header.height) > plan.contentLength)
        return "its pixels are fewer than one level of its size and " + FormatText(header.format);
    return "";
}

bool TexturePngFile(CFile& assetFile, const ObjectPlan& plan, const TextureHeader& header, Bytes& png,
                    Failure& failure) {
    const uint64_t size = LevelSize(header.format, header.width, header.height);
    Bytes stored(size);
    CStringA cause;
    if (!ReadFileAt(assetFile, plan.contentOffset, static_cast<uint32_t>(size), stored.data(), cause)) {
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    RgbaImage picture = DecodeLevel(header.format, header.width, header.height, stored.data());
    if (!EncodePng(picture, ChannelsOf(header.format), png, cause)) {
        failure = Failure(FileRole::ReplacementFile, cause);
        return false;
    }
    return true;
}

namespace {
// True means refused, with the cause filled in.
bool NoPictureForm(const TextureHeader& header, CStringA& cause) {
    if (HasPictureForm(header.format)) return false;
    cause = FormatText(header.format) + " has no PNG form here; its DDS file is the way to replace it";
    return true;
}
}  // namespace

bool DdsFromPng(const TextureHeader& header, const Bytes& png, bool resize, Bytes& dds, CStringA& cause) {
    if (NoPictureForm(header, cause)) return false;
    RgbaImage picture;
    if (!DecodePng(png, picture, cause)) return false;
    if (!resize && (picture.width != header.width || picture.height != header.height)) {
        cause.Format("the PNG is %ux%u, the texture %ux%u (--resize takes another size; a sprite atlas's "
                     "coordinates depend on it)",
                     unsigned(picture.width), unsigned(picture.height), unsigned(header.width), unsigned(header.height));
        return false;
    }
    return DdsFromPicture(header, picture, dds, cause);
}

bool DdsFromPicture(const TextureHeader& header, const RgbaImage& picture, Bytes& dds, CStringA& cause) {
    DdsPixelFormat format;
    if (NoPictureForm(header, cause) || !DdsPixelFormatFor(header.format, format)) return false;
    const uint32_t levels = LevelsFor(header, picture.width, picture.height);
    Bytes pixels = EncodeChain(header.format, picture, levels);
    // The repacker reverses the channel order of some formats on the way in.
    ReorderPixels(header.format, pixels.data(), pixels.size());
    // The header takes the picture's size, not the old texture's, and the same level count that
    // EncodeChain was given, so that it matches the pixels after it.
    dds = BuildDdsHeader(format, picture.width, picture.height, levels);
    dds.insert(dds.end(), pixels.begin(), pixels.end());
    return true;
}
