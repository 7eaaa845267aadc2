// Text assets and shaders (name, text, empty last string, then any further
// stored fields) and fonts (name, 36 kept bytes, the rest from the file; or
// where no such file is, the whole object).
#include "ObjectFields.h"
#include "Repack.h"
#include "TextObjectFields.h"

bool RepackWalk::ReplaceTextObject(ObjectContext& ctx) {
    uint32_t nameFieldSize;
    bool fits;
    if (!ReadObjectName(ctx, nameFieldSize, fits)) return false;
    if (!fits) return CopyObjectUnchanged(ctx);
    CStringA path;
    if (!FindNamedReplacement(ctx, path)) return CopyObjectUnchanged(ctx);
    LoadedFile file;
    if (!LoadObjectReplacement(ctx, path, file)) return false;

    // Only text tables drop a byte-order mark; shader code keeps every byte.
    const unsigned char* text = file.bytes.get();
    uint32_t length = file.length;
    if (ctx.objectClass->dropsByteOrderMark && StartsWithByteOrderMark(text, length)) {
        text += sizeof kByteOrderMark;
        length -= sizeof kByteOrderMark;
    }
    // Later engines store further fields after the path name (a shader's
    // dependency list and a flag); the engine reads them, so they stay. An
    // object whose strings do not all fit has none to keep. Of the stored
    // text only its length is read, so a text of any size costs no memory.
    // Text assets of engine 2017.1 on have no path name: their further
    // fields follow the text.
    const bool pathName = ctx.objectClass->kind != ObjectKind::TextAsset ||
                          m_state.metadata.File().Layout().textAssetPathName;
    StoredLengthsInBackup lengths(*this, ctx);
    const TextObjectFields stored = ReadTextObjectFields(lengths, ctx.info.byteSize, nameFieldSize, pathName);
    if (lengths.Failed()) return false;
    uint64_t textFieldSize;
    const uint32_t lastString = pathName ? 4 : 0;
    bool written = WriteOutput(ctx.object.At(0), nameFieldSize) && WriteAlignedString(text, length, textFieldSize) &&
                   WriteOutput(m_state.zeroBlock, lastString) &&  // the last string, empty
                   WriteStoredBytes(ctx, stored.furtherOffset, stored.furtherLength);
    if (!written) return false;
    return CommitObject(ctx, nameFieldSize + textFieldSize + lastString + stored.furtherLength);
}

bool RepackWalk::StoredLengthsInBackup::ReadU32(uint64_t offset, uint32_t& value) {
    unsigned char bytes[4];
    if (!m_walk.ReadBackupBytes(m_ctx.objectStart + offset, 4, bytes)) {
        m_failed = true;
        return false;
    }
    return m_walk.m_state.metadata.File().ObjectView(bytes, 4).ReadU32(0, value);
}

// Through a buffer of bounded size, whatever the length.
bool RepackWalk::WriteStoredBytes(const ObjectContext& ctx, uint32_t offset, uint32_t length) {
    const uint32_t kChunk = 64u << 10;
    std::vector<unsigned char> chunk(length < kChunk ? length : kChunk);
    while (length > 0) {
        const uint32_t n = length < kChunk ? length : kChunk;
        if (!ReadBackupBytes(ctx.objectStart + offset, n, chunk.data()) || !WriteOutput(chunk.data(), n)) return false;
        offset += n;
        length -= n;
    }
    return true;
}

bool RepackWalk::ReplaceFontObject(ObjectContext& ctx) {
    uint32_t nameFieldSize;
    bool fits;
    if (!ReadObjectName(ctx, nameFieldSize, fits)) return false;
    // The kept bytes hold the line spacing and, from 4.x, the character
    // count: a rebuilt bitmap font changes them, so where no .font file is,
    // the Font's whole object serves (the .font file first, as it always did).
    CStringA path;
    if (!fits || ctx.info.byteSize - nameFieldSize < kFontKeptBytes || !FindNamedReplacement(ctx, path))
        return ReplaceWholeObject(ctx);
    LoadedFile file;
    if (!LoadObjectReplacement(ctx, path, file)) return false;

    const uint32_t kept = nameFieldSize + kFontKeptBytes;
    if (!LoadStoredBytes(ctx, kept) || !WriteOutput(ctx.object.At(0), kept) || !WriteOutput(file.bytes.get(), file.length))
        return false;
    return CommitObject(ctx, uint64_t(kept) + file.length);
}
