// Textures from DDS files: size and pixels from the file, every other stored
// field kept. Two stored formats keep their channels in the opposite order to DDS.
// The pixels end with the zero padding that the engine stores after them.
// A later engine's texture gets its mip count from the file too, and its
// stream reference emptied (offset 0, size 0, no path): the engine then reads
// the data inside the object, wherever the stored texture streamed it from.
#include "ObjectFields.h"
#include "Repack.h"

namespace {
uint32_t DdsLevels(const ImageView& dds) {
    uint32_t levels = 0;
    dds.ReadU32LE(kDdsMipMapCount, levels);
    return levels == 0 ? 1 : levels;
}
}  // namespace

bool RepackWalk::ReplaceTexture(ObjectContext& ctx) {
    const SerializedFile& file = m_state.metadata.File();
    const bool later = file.Format().version != 9;
    uint32_t nameSize;
    bool fits;
    if (!ReadObjectName(ctx, nameSize, fits)) return false;
    // Of the stored bytes only the name and the fields before the pixels are
    // read: the pixels come from the file.
    const uint64_t fieldsRead = nameSize + uint64_t(later ? kLaterTextureFieldsRead : kTextureHeaderAfterName);
    TextureHeader stored;
    if (fits && !LoadStoredBytes(ctx, fieldsRead)) return false;
    CStringA path, cause;
    if (!m_textureRows) m_textureRows.reset(new TextureFieldRows(file));
    const TextureLayout* row = m_textureRows->RowFor(ctx.info, cause);
    // A .dds file for a texture whose tree cannot be followed is refused; a whole-object file still serves.
    if (fits && !row) {
        if (FindNamedReplacement(ctx, path)) return Fail(FileRole::ReplacementFile, "the texture: " + cause, path);
        return ReplaceWholeObject(ctx);
    }
    if (!fits || !ReadTextureHeader(ctx.object, ctx.info.byteSize, nameSize, stored, *row))
        return CopyObjectUnchanged(ctx);

    // Before the .dds rule, a later texture was replaced as a whole object; that file still serves.
    if (!FindNamedReplacement(ctx, path)) return later ? ReplaceWholeObject(ctx) : CopyObjectUnchanged(ctx);
    if (file.ObjectsBigEndian()) return Fail(FileRole::ReplacementFile, CStringA("the texture ") + kBigEndianTextureCause, path);
    LoadedFile dds;
    if (!LoadObjectReplacement(ctx, path, dds)) return false;
    // A file without even a whole DDS header holds no image: the stored one stays.
    if (dds.length < kDdsHeaderSize) return CopyObjectUnchanged(ctx);

    ImageView ddsView(dds.bytes.get(), dds.length);
    uint32_t height, width;
    ddsView.ReadU32LE(kDdsHeight, height);
    ddsView.ReadU32LE(kDdsWidth, width);
    uint32_t pixelLength = dds.length - kDdsHeaderSize;
    unsigned char* pixels = dds.bytes.get() + kDdsHeaderSize;

    // A later engine's mip flag (5.0 - 5.1) says one level or the full chain;
    // format 9's stays as stored, as it always has.
    bool mipFlag = false;
    if (later && !stored.mipIsCount && !MipFlagForLevels(width, height, DdsLevels(ddsView), mipFlag))
        return Fail(FileRole::ReplacementFile, MipFlagCause(width, height, DdsLevels(ddsView)), path);

    // The loaded fields are the rule's own copy of the stored bytes.
    const uint32_t headerSize = stored.pixelsAt;
    ImageView fields = file.ObjectView(ctx.loaded.data(), headerSize);
    SetTextureSize(fields, stored, width, height, pixelLength, DdsLevels(ddsView));
    if (later && !stored.mipIsCount) SetTextureMipFlag(fields, stored, mipFlag);
    ReorderPixels(stored.format, pixels, pixelLength);
    const uint32_t padding = TextureImageDataPadding(pixelLength);
    // The empty reference is zero bytes: offset, size and the path's length.
    const uint32_t reference = stored.EmptyStreamSize();
    if (!WriteOutput(ctx.loaded.data(), headerSize) || !WriteOutput(pixels, pixelLength) ||
        !WriteOutput(m_state.zeroBlock, padding + reference))
        return false;
    return CommitObject(ctx, uint64_t(headerSize) + pixelLength + padding + reference);
}
