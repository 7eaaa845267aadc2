// Every other class: whole-object files, and the text-box objects whose string
// comes from the next entry of the text-box file.
#include "Repack.h"
#include "ReplacementName.h"

#include <cstring>

namespace {
const int32_t kTextBoxMarker = 123;
const uint32_t kTextBoxTextOffset = 24;
const unsigned char kSeparator[3] = {'[', '3', 'd'};
const size_t kSeparatorSize = 11;

// Offset of the next separator at or after start, or false when none is left.
bool FindSeparator(const std::vector<unsigned char>& bytes, size_t start, size_t& at) {
    for (size_t i = start; i + sizeof kSeparator <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], kSeparator, sizeof kSeparator) == 0) { at = i; return true; }
    return false;
}
}  // namespace

bool RepackWalk::LoadTextBoxSource() {
    TextBoxSource& source = m_state.textBox;
    CStringA path;
    if (!FindReplacement(kTextBoxFileName, path)) return true;
    if (!m_replacementFile.Open(path, CFile::modeRead)) return Fail("the text-box file could not be opened");
    ULONGLONG length = m_replacementFile.GetLength();
    if (length > 0xFFFFFFFFull) return Fail("the text-box file is 4 GiB or larger");
    // The first three bytes are skipped unread; a shorter file holds no entries.
    size_t remaining = length > 3 ? static_cast<size_t>(length - 3) : 0;
    source.bytes.resize(remaining);
    if (remaining > 0) {
        m_replacementFile.Seek(3, CFile::begin);
        if (m_replacementFile.Read(source.bytes.data(), static_cast<UINT>(remaining)) != remaining)
            return Fail("the text-box file could not be read in full");
    }
    m_replacementFile.Close();
    source.cursor = 0;
    source.present = true;
    return true;
}

void RepackWalk::ReleaseTextBoxSource() {
    m_state.textBox = TextBoxSource();
}

bool RepackWalk::ReplaceOtherObject(ObjectContext& ctx) {
    int32_t marker;
    if (ctx.info.typeId < 0 && ctx.info.byteSize >= 20 &&
        m_state.file.Image().ReadI32LE(ctx.objectStart + 16, marker) && marker == kTextBoxMarker)
        return ReplaceTextBox(ctx);
    return ReplaceWholeObject(ctx);
}

bool RepackWalk::ReplaceWholeObject(ObjectContext& ctx) {
    CStringA path;
    if (!FindReplacement(WholeObjectReplacementName(ctx.index, ctx.info.typeId), path)) return CopyObjectUnchanged(ctx);
    LoadedFile file;
    if (!LoadReplacement(path, file)) return false;
    WriteOutput(file.bytes.get(), file.length);
    return CommitObject(ctx, file.length);
}

// A text-box object that cannot take a text (too short for its string, or no
// entry left in the file) keeps its stored text, like an object with no file.
bool RepackWalk::ReplaceTextBox(ObjectContext& ctx) {
    TextBoxSource& source = m_state.textBox;
    CStringA path;
    if (!FindReplacement(kTextBoxFileName, path) || !source.present) return CopyObjectUnchanged(ctx);

    uint32_t storedLength;
    const uint32_t size = ctx.info.byteSize;
    if (size < kTextBoxTextOffset + 4 || !m_state.file.Image().ReadU32LE(ctx.objectStart + kTextBoxTextOffset, storedLength))
        return CopyObjectUnchanged(ctx);
    uint64_t afterText = 28ull + storedLength + AlignedStringPadding(storedLength);
    if (afterText > size) return CopyObjectUnchanged(ctx);

    size_t separator;
    size_t start = source.cursor < source.bytes.size() ? source.cursor : source.bytes.size();
    if (!FindSeparator(source.bytes, start, separator)) return CopyObjectUnchanged(ctx);
    uint32_t textLength = static_cast<uint32_t>(separator - start);

    WriteOutput(StoredObject(ctx), kTextBoxTextOffset);
    uint32_t textFieldSize = WriteAlignedString(source.bytes.data() + start, textLength);
    source.cursor = start + textLength + kSeparatorSize;
    uint32_t rest = size - static_cast<uint32_t>(afterText);
    WriteOutput(StoredObject(ctx) + afterText, rest);
    return CommitObject(ctx, uint64_t(kTextBoxTextOffset) + textFieldSize + rest);
}
