// Textures from DDS files: size and pixels from the file, every other stored
// field kept. Two stored formats keep their channels in the opposite order to DDS.
#include "Repack.h"
#include "ReplacementName.h"

#include <algorithm>
#include <vector>

namespace {
const uint32_t kDdsHeaderSize = 128;
const uint32_t kTextureHeaderAfterName = 56;
const int32_t kFormatRGB24 = 3;
const int32_t kFormatARGB32 = 5;

// Reverses each whole group of groupSize bytes; an incomplete last group stays as it is.
void ReverseGroups(unsigned char* pixels, uint32_t length, uint32_t groupSize) {
    for (uint64_t at = 0; at + groupSize <= length; at += groupSize)
        std::reverse(pixels + at, pixels + at + groupSize);
}
}  // namespace

bool RepackWalk::ReplaceTexture(ObjectContext& ctx) {
    uint32_t nameSize;
    if (!ReadObjectName(ctx, nameSize) || ctx.info.byteSize - nameSize < kTextureHeaderAfterName)
        return CopyObjectUnchanged(ctx);
    int32_t format = 0;
    m_state.file.Image().ReadI32LE(ctx.objectStart + nameSize + 12, format);

    CStringA path;
    if (!FindReplacement(ctx.key + NamedReplacementEnding(ctx.info.typeId), path)) return CopyObjectUnchanged(ctx);
    LoadedFile dds;
    if (!LoadReplacement(path, dds)) return false;
    // A file without even a whole DDS header holds no image: the stored one stays.
    if (dds.length < kDdsHeaderSize) return CopyObjectUnchanged(ctx);

    ImageView file(dds.bytes.get(), dds.length);
    uint32_t height, width;
    file.ReadU32LE(12, height);
    file.ReadU32LE(16, width);
    uint32_t pixelLength = dds.length - kDdsHeaderSize;
    unsigned char* pixels = dds.bytes.get() + kDdsHeaderSize;

    // The new header is patched in a copy: the stored bytes may be shared with
    // another object's entry, which must still be written as stored.
    const uint32_t headerSize = nameSize + kTextureHeaderAfterName;
    std::vector<unsigned char> header(StoredObject(ctx), StoredObject(ctx) + headerSize);
    ImageView fields(header.data() + nameSize, kTextureHeaderAfterName);
    fields.WriteU32LE(0, width);
    fields.WriteU32LE(4, height);
    fields.WriteU32LE(8, pixelLength);
    fields.WriteU32LE(52, pixelLength);
    WriteOutput(header.data(), headerSize);

    if (format == kFormatRGB24) ReverseGroups(pixels, pixelLength, 3);
    if (format == kFormatARGB32) ReverseGroups(pixels, pixelLength, 4);
    WriteOutput(pixels, pixelLength);
    return CommitObject(ctx, uint64_t(nameSize) + kTextureHeaderAfterName + pixelLength);
}
