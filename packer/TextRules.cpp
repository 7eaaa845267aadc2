// Text assets and shaders (name, text, empty last string, then any further
// stored fields) and fonts (name, 36 kept bytes, the rest from the file).
#include "Repack.h"
#include "ReplacementName.h"
#include "TextObjectFields.h"

namespace {
const uint32_t kFontKeptBytes = 36;

bool StartsWithByteOrderMark(const LoadedFile& file) {
    return file.length >= 3 && file.bytes[0] == 0xEF && file.bytes[1] == 0xBB && file.bytes[2] == 0xBF;
}
}  // namespace

bool RepackWalk::ReplaceTextObject(ObjectContext& ctx) {
    uint32_t nameFieldSize;
    if (!ReadObjectName(ctx, nameFieldSize)) return CopyObjectUnchanged(ctx);
    const bool isTextAsset = ctx.info.typeId == 49;
    CStringA path;
    if (!FindReplacement(ctx.key + NamedReplacementEnding(ctx.info.typeId), path)) return CopyObjectUnchanged(ctx);
    LoadedFile file;
    if (!LoadReplacement(path, file)) return false;

    // Only text tables drop a byte-order mark; shader code keeps every byte.
    const unsigned char* text = file.bytes.get();
    uint32_t length = file.length;
    if (isTextAsset && StartsWithByteOrderMark(file)) {
        text += 3;
        length -= 3;
    }
    // Later engines store further fields after the path name (a shader's
    // dependency list and a flag); the engine reads them, so they stay. An
    // object whose strings do not all fit has none to keep.
    const ImageView& image = m_state.file.Image();
    const TextObjectFields stored = ReadTextObjectFields(image, ctx.objectStart, ctx.info.byteSize, nameFieldSize);
    WriteOutput(StoredObject(ctx), nameFieldSize);
    uint32_t textFieldSize = WriteAlignedString(text, length);
    WriteOutput(m_state.zeroBlock, 4);  // the last string, empty
    WriteOutput(image.At(ctx.objectStart + stored.furtherOffset), stored.furtherLength);
    return CommitObject(ctx, uint64_t(nameFieldSize) + textFieldSize + 4 + stored.furtherLength);
}

bool RepackWalk::ReplaceFontObject(ObjectContext& ctx) {
    uint32_t nameFieldSize;
    if (!ReadObjectName(ctx, nameFieldSize) || ctx.info.byteSize - nameFieldSize < kFontKeptBytes)
        return CopyObjectUnchanged(ctx);
    CStringA path;
    if (!FindReplacement(ctx.key + NamedReplacementEnding(ctx.info.typeId), path)) return CopyObjectUnchanged(ctx);
    LoadedFile file;
    if (!LoadReplacement(path, file)) return false;

    WriteOutput(StoredObject(ctx), nameFieldSize + kFontKeptBytes);
    WriteOutput(file.bytes.get(), file.length);
    return CommitObject(ctx, uint64_t(nameFieldSize) + kFontKeptBytes + file.length);
}
