// Every other class: whole-object files, and the text-box objects whose string
// comes from the next entry of the text-box file.
#include "ObjectFields.h"
#include "Repack.h"
#include "ReplacementName.h"

#include <new>

namespace {
// A 32-bit program cannot hold a file of 2 GiB or more in one buffer: the
// vector refuses such a size with length_error rather than bad_alloc.
bool HoldTextBoxBytes(TextBoxSource& source, uint32_t length) {
    if (length > source.bytes.max_size()) return false;
    try {
        source.bytes.resize(length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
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
        uint32_t remaining = length > kTextBoxFileSkipped ? length - kTextBoxFileSkipped : 0;
        if (!HoldTextBoxBytes(source, remaining)) return Fail(role, "no memory for its bytes", path);
        if (remaining > 0) {
            m_replacementFile.Seek(kTextBoxFileSkipped, CFile::begin);
            if (m_replacementFile.Read(source.bytes.data(), remaining) != remaining)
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
    if (!LoadObjectReplacement(ctx, path, file) || !WriteOutput(file.bytes.get(), file.length)) return false;
    return CommitObject(ctx, file.length);
}

// A text-box object that cannot take a text (too short for its string, or no
// entry left in the file) keeps its stored text, like an object with no file.
bool RepackWalk::ReplaceTextBox(ObjectContext& ctx) {
    TextBoxSource& source = m_state.textBox;
    CStringA path;
    if (!FindReplacement(kTextBoxFileName, path) || !source.present) return CopyObjectUnchanged(ctx);

    // Of the stored object only what comes before its text is read and kept.
    if (!LoadStoredBytes(ctx, kTextBoxTextField + 4)) return false;
    const TextBoxText stored = ReadTextBoxText(ctx.object, ctx.info.byteSize);
    if (stored.reach != TextBoxReach::Whole) return CopyObjectUnchanged(ctx);

    size_t separator;
    size_t start = source.cursor < source.bytes.size() ? source.cursor : source.bytes.size();
    if (!FindTextBoxSeparator(source.bytes.data(), source.bytes.size(), start, separator)) return CopyObjectUnchanged(ctx);
    uint32_t textLength = static_cast<uint32_t>(separator - start);

    uint64_t textFieldSize;
    const uint32_t rest = ctx.info.byteSize - stored.fieldEnd;
    bool written = WriteOutput(ctx.object.At(0), kTextBoxTextField) &&
                   WriteAlignedString(source.bytes.data() + start, textLength, textFieldSize) &&
                   WriteStoredBytes(ctx, stored.fieldEnd, rest);
    if (!written) return false;
    source.cursor = start + textLength + kTextBoxSeparatorSize;
    return CommitObject(ctx, kTextBoxTextField + textFieldSize + rest);
}
