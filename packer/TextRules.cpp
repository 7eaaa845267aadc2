// Text assets and shaders (name, text, empty last string, then any further
// stored fields) and fonts (name, 36 kept bytes, the rest from the file).
#include "ObjectFields.h"
#include "Repack.h"
#include "TextObjectFields.h"

bool RepackWalk::ReplaceTextObject(ObjectContext& ctx) {
    uint32_t nameFieldSize;
    if (!ReadObjectName(ctx, nameFieldSize)) return CopyObjectUnchanged(ctx);
    CStringA path;
    if (!FindNamedReplacement(ctx, path)) return CopyObjectUnchanged(ctx);
    LoadedFile file;
    if (!LoadReplacement(path, file)) return false;

    // Only text tables drop a byte-order mark; shader code keeps every byte.
    const unsigned char* text = file.bytes.get();
    uint32_t length = file.length;
    if (ctx.objectClass->dropsByteOrderMark && StartsWithByteOrderMark(text, length)) {
        text += sizeof kByteOrderMark;
        length -= sizeof kByteOrderMark;
    }
    // Later engines store further fields after the path name (a shader's
    // dependency list and a flag); the engine reads them, so they stay. An
    // object whose strings do not all fit has none to keep.
    const TextObjectFields stored = ReadTextObjectFields(ctx.object, nameFieldSize);
    WriteOutput(ctx.object.At(0), nameFieldSize);
    uint32_t textFieldSize = WriteAlignedString(text, length);
    WriteOutput(m_state.zeroBlock, 4);  // the last string, empty
    WriteOutput(ctx.object.At(stored.furtherOffset), stored.furtherLength);
    return CommitObject(ctx, uint64_t(nameFieldSize) + textFieldSize + 4 + stored.furtherLength);
}

bool RepackWalk::ReplaceFontObject(ObjectContext& ctx) {
    uint32_t nameFieldSize;
    if (!ReadObjectName(ctx, nameFieldSize) || ctx.info.byteSize - nameFieldSize < kFontKeptBytes)
        return CopyObjectUnchanged(ctx);
    CStringA path;
    if (!FindNamedReplacement(ctx, path)) return CopyObjectUnchanged(ctx);
    LoadedFile file;
    if (!LoadReplacement(path, file)) return false;

    WriteOutput(ctx.object.At(0), nameFieldSize + kFontKeptBytes);
    WriteOutput(file.bytes.get(), file.length);
    return CommitObject(ctx, uint64_t(nameFieldSize) + kFontKeptBytes + file.length);
}
