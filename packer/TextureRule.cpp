// Textures from DDS files: size and pixels from the file, every other stored
// field kept. Two stored formats keep their channels in the opposite order to DDS.
#include "ObjectFields.h"
#include "Repack.h"

#include <vector>

bool RepackWalk::ReplaceTexture(ObjectContext& ctx) {
    uint32_t nameSize;
    TextureHeader stored;
    if (!ReadObjectName(ctx, nameSize) || !ReadTextureHeader(ctx.object, nameSize, stored))
        return CopyObjectUnchanged(ctx);

    CStringA path;
    if (!FindNamedReplacement(ctx, path)) return CopyObjectUnchanged(ctx);
    LoadedFile dds;
    if (!LoadReplacement(path, dds)) return false;
    // A file without even a whole DDS header holds no image: the stored one stays.
    if (dds.length < kDdsHeaderSize) return CopyObjectUnchanged(ctx);

    ImageView file(dds.bytes.get(), dds.length);
    uint32_t height, width;
    file.ReadU32LE(kDdsHeight, height);
    file.ReadU32LE(kDdsWidth, width);
    uint32_t pixelLength = dds.length - kDdsHeaderSize;
    unsigned char* pixels = dds.bytes.get() + kDdsHeaderSize;

    // The new header is patched in a copy: the stored bytes may be shared with
    // another object's entry, which must still be written as stored.
    const uint32_t headerSize = nameSize + kTextureHeaderAfterName;
    std::vector<unsigned char> header(ctx.object.At(0), ctx.object.At(0) + headerSize);
    ImageView fields(header.data() + nameSize, kTextureHeaderAfterName);
    SetTextureSize(fields, width, height, pixelLength);
    WriteOutput(header.data(), headerSize);

    ReorderPixels(stored.format, pixels, pixelLength);
    WriteOutput(pixels, pixelLength);
    return CommitObject(ctx, uint64_t(headerSize) + pixelLength);
}
