// Textures from DDS files: size and pixels from the file, every other stored
// field kept. Two stored formats keep their channels in the opposite order to DDS.
// The pixels end with the zero padding that the engine stores after them.
#include "ObjectFields.h"
#include "Repack.h"

bool RepackWalk::ReplaceTexture(ObjectContext& ctx) {
    uint32_t nameSize;
    bool fits;
    if (!ReadObjectName(ctx, nameSize, fits)) return false;
    // Of the stored bytes only the name and the header are read: the pixels
    // come from the file.
    const uint32_t headerSize = nameSize + kTextureHeaderAfterName;
    TextureHeader stored;
    if (fits && !LoadStoredBytes(ctx, headerSize)) return false;
    if (!fits || !ReadTextureHeader(ctx.object, nameSize, stored)) return CopyObjectUnchanged(ctx);

    CStringA path;
    if (!FindNamedReplacement(ctx, path)) return CopyObjectUnchanged(ctx);
    LoadedFile dds;
    if (!LoadObjectReplacement(ctx, path, dds)) return false;
    // A file without even a whole DDS header holds no image: the stored one stays.
    if (dds.length < kDdsHeaderSize) return CopyObjectUnchanged(ctx);

    ImageView file(dds.bytes.get(), dds.length);
    uint32_t height, width;
    file.ReadU32LE(kDdsHeight, height);
    file.ReadU32LE(kDdsWidth, width);
    uint32_t pixelLength = dds.length - kDdsHeaderSize;
    unsigned char* pixels = dds.bytes.get() + kDdsHeaderSize;

    // The loaded header is the rule's own copy of the stored bytes.
    ImageView fields(ctx.loaded.data() + nameSize, kTextureHeaderAfterName);
    SetTextureSize(fields, width, height, pixelLength);
    ReorderPixels(stored.format, pixels, pixelLength);
    const uint32_t padding = TextureImageDataPadding(pixelLength);
    if (!WriteOutput(ctx.loaded.data(), headerSize) || !WriteOutput(pixels, pixelLength) ||
        !WriteOutput(m_state.zeroBlock, padding))
        return false;
    return CommitObject(ctx, uint64_t(headerSize) + pixelLength + padding);
}
