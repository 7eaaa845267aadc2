// Every other class: whole-object files, and the text-box objects whose string
// comes from the next entry of the text-box file.
#include "ObjectFields.h"
#include "Repack.h"
#include "ReplacementName.h"

#include <cstring>

namespace {
// Offset of the next separator at or after start, or false when none is left.
bool FindSeparator(const std::vector<unsigned char>& bytes, size_t start, size_t& at) {
    for (size_t i = start; i + sizeof kTextBoxSeparatorStart <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], kTextBoxSeparatorStart, sizeof kTextBoxSeparatorStart) == 0) {
            at = i;
            return true;
        }
    return false;
}
}  // namespace

bool RepackWalk::LoadTextBoxSource() {
    TextBoxSource& source = m_state.textBox;
    CStringA path;
    if (!FindReplacement(kTextBoxFileName, path)) return true;
    const FileRole role = FileRole::TextBoxFile;
    try {
        uint32_t length;
        if (!OpenReplacement(path, role, length)) return false;
        // The first bytes are skipped unread; a shorter file holds no entries.
        size_t remaining = length > kTextBoxFileSkipped ? length - kTextBoxFileSkipped : 0;
        source.bytes.resize(remaining);
        if (remaining > 0) {
            m_replacementFile.Seek(kTextBoxFileSkipped, CFile::begin);
            if (m_replacementFile.Read(source.bytes.data(), static_cast<UINT>(remaining)) != remaining)
                return Fail(role, "it could not be read in full", path);
        }
        m_replacementFile.Close();
    } catch (CFileException* e) {
        return Fail(role, "it could not be read", e, path);
    }
    source.cursor = 0;
    source.present = true;
    return true;
}

void RepackWalk::ReleaseTextBoxSource() {
    m_state.textBox = TextBoxSource();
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

    const TextBoxText stored = ReadTextBoxText(ctx.object);
    if (stored.reach != TextBoxReach::Whole) return CopyObjectUnchanged(ctx);

    size_t separator;
    size_t start = source.cursor < source.bytes.size() ? source.cursor : source.bytes.size();
    if (!FindSeparator(source.bytes, start, separator)) return CopyObjectUnchanged(ctx);
    uint32_t textLength = static_cast<uint32_t>(separator - start);

    WriteOutput(ctx.object.At(0), kTextBoxTextField);
    uint32_t textFieldSize = WriteAlignedString(source.bytes.data() + start, textLength);
    source.cursor = start + textLength + kTextBoxSeparatorSize;
    uint32_t rest = ctx.info.byteSize - stored.fieldEnd;
    WriteOutput(ctx.object.At(stored.fieldEnd), rest);
    return CommitObject(ctx, uint64_t(kTextBoxTextField) + textFieldSize + rest);
}
