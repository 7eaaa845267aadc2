// The rebuild walk and the sub-steps that the replacement rules share.
#include "Repack.h"

#include "MemoryHint.h"
#include "ObjectFields.h"
#include "ReplacementName.h"

#include <new>

namespace {
const uint64_t kLargestFile = 0xFFFFFFFFull;  // offsets and sizes in the format are 32-bit
}  // namespace

RepackWalk::RepackWalk(CFile& backup, CFile& asset, CFile& replacement, const RepackPaths& paths,
                       const FileLookup& files, RepackProgress& progress)
    : m_backupFile(backup), m_assetFile(asset), m_replacementFile(replacement), m_files(files),
      m_progress(progress), m_output(asset), m_paths(paths) {
    m_state.folder = paths.unpakFolder;
}

bool RepackWalk::Fail(FileRole role, const CStringA& cause) {
    return Fail(role, cause, role == FileRole::Backup ? m_paths.backup : role == FileRole::AssetFile ? m_paths.asset : "");
}

bool RepackWalk::Fail(FileRole role, const CStringA& cause, const CStringA& path) {
    m_failure = Failure(role, cause);
    m_failure.At(path);
    return false;
}

bool RepackWalk::Fail(FileRole role, const char* what, CFileException* error, const CStringA& path) {
    CStringA cause = CStringA(what) + ": " + FileErrorText(*error);
    error->Delete();
    return Fail(role, cause, path);
}

int RepackWalk::Run() {
    bool ok = false;
    try {
        ok = ReadBackup() && ParseImage() && WalkObjects() && FinishFile();
    } catch (CFileException* e) {
        // The reads of the backup and of the replacement files catch their own:
        // what arrives here came from the asset file.
        ok = Fail(FileRole::AssetFile, "it could not be written", e, m_paths.asset);
    } catch (const std::bad_alloc&) {
        ok = Fail(FileRole::None, "out of memory");
    }
    if (!ok) {
        m_output.Discard();
        m_replacementFile.Abort();
    }
    ReleaseTextBoxSource();
    m_state.imageBytes.reset();
    return ok ? 0 : 1;
}

bool RepackWalk::ReadBackup() {
    try {
        ULONGLONG length = m_backupFile.GetLength();
        if (length > kLargestFile) return Fail(FileRole::Backup, "it is 4 GiB or larger");
        uint32_t n = static_cast<uint32_t>(length);
        m_state.imageBytes.reset(new (std::nothrow) unsigned char[n ? n : 1]);
        if (!m_state.imageBytes) return Fail(FileRole::Backup, "no memory for its image");
        AdviseLargeBuffer(m_state.imageBytes.get(), n);
        if (m_backupFile.Read(m_state.imageBytes.get(), n) != n) return Fail(FileRole::Backup, "it could not be read in full");
        m_state.file = SerializedFile(ImageView(m_state.imageBytes.get(), n));
        return true;
    } catch (CFileException* e) {
        return Fail(FileRole::Backup, "it could not be read", e, m_paths.backup);
    }
}

bool RepackWalk::ParseImage() {
    if (!m_state.file.Parse()) return Fail(FileRole::Backup, m_state.file.Error());
    m_assetFile.Seek(m_state.file.DataOffset(), CFile::begin);
    m_state.outputOffset = 0;
    return true;
}

RepackWalk::Rule RepackWalk::RuleFor(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Texture: return &RepackWalk::ReplaceTexture;
    case ObjectKind::TextAsset:
    case ObjectKind::Shader: return &RepackWalk::ReplaceTextObject;
    case ObjectKind::Font: return &RepackWalk::ReplaceFontObject;
    case ObjectKind::TextBox: return &RepackWalk::ReplaceTextBox;
    case ObjectKind::Other: break;
    }
    return &RepackWalk::ReplaceWholeObject;
}

bool RepackWalk::WalkObjects() {
    // Without a replacement folder every object is an unchanged copy: one look
    // here spares an existence check per object.
    m_state.folderPresent = m_files.FolderExists(m_state.folder);
    if (!LoadTextBoxSource()) return false;
    SerializedFile& file = m_state.file;
    for (uint32_t index = 0; index < file.ObjectCount(); ++index) {
        ObjectContext ctx;
        ctx.index = index;
        ctx.info = file.ReadObjectInfo(index);
        if (!file.ObjectBytes(ctx.info, ctx.object)) {
            CStringA cause;
            cause.Format("object %u: its data lies outside the file", static_cast<unsigned>(index));
            return Fail(FileRole::Backup, cause);
        }
        ctx.objectClass = &ClassOfObject(ctx.info.typeId, ctx.object);
        ctx.outputStart = m_state.outputOffset;
        if (!(this->*RuleFor(ctx.objectClass->kind))(ctx)) return false;
        PadObjectTo8(ctx.newSize);
        m_progress.ObjectDone(index + 1, file.ObjectCount());
    }
    ReleaseTextBoxSource();
    return true;
}

bool RepackWalk::FinishFile() {
    SerializedFile& file = m_state.file;
    file.SetFileSize(file.DataOffset() + m_state.outputOffset);
    m_output.Flush();
    m_assetFile.Seek(0, CFile::begin);
    m_assetFile.Write(m_state.imageBytes.get(), file.DataOffset());
    return true;
}

// False when the name field does not fit in the object's stored bytes; the
// rules then copy the object unchanged, as for any replacement that cannot apply.
bool RepackWalk::ReadObjectName(ObjectContext& ctx, uint32_t& nameFieldSize) {
    NameField field;
    if (!ReadNameField(ctx.object, field)) return false;
    ctx.name = field.name;
    nameFieldSize = field.size;
    return true;
}

bool RepackWalk::FindNamedReplacement(const ObjectContext& ctx, CStringA& path) const {
    return FindReplacement(NamedReplacementName(ctx.index, ctx.name, *ctx.objectClass), path);
}

bool RepackWalk::FindReplacement(const CStringA& fileName, CStringA& path) const {
    if (!m_state.folderPresent || !IsPlainFileName(fileName)) return false;
    path = m_state.folder + fileName;
    return m_files.FileExists(path);
}

bool RepackWalk::OpenReplacement(const CStringA& path, FileRole role, uint32_t& length) {
    CFileException error;
    if (!m_replacementFile.Open(path, CFile::modeRead, &error))
        return Fail(role, CStringA("it could not be opened: ") + FileErrorText(error), path);
    ULONGLONG size = m_replacementFile.GetLength();
    if (size > kLargestFile) return Fail(role, "it is 4 GiB or larger", path);
    length = static_cast<uint32_t>(size);
    return true;
}

bool RepackWalk::LoadReplacement(const CStringA& path, LoadedFile& loaded) {
    const FileRole role = FileRole::ReplacementFile;
    try {
        if (!OpenReplacement(path, role, loaded.length)) return false;
        loaded.bytes.reset(new (std::nothrow) unsigned char[loaded.length ? loaded.length : 1]);
        if (!loaded.bytes) return Fail(role, "no memory for its bytes", path);
        if (m_replacementFile.Read(loaded.bytes.get(), loaded.length) != loaded.length)
            return Fail(role, "it could not be read in full", path);
        m_replacementFile.Close();
        return true;
    } catch (CFileException* e) {
        return Fail(role, "it could not be read", e, path);
    }
}

void RepackWalk::WriteOutput(const void* bytes, uint32_t n) { m_output.Write(bytes, n); }

uint32_t RepackWalk::WriteAlignedString(const void* bytes, uint32_t n) {
    unsigned char length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    uint32_t padding = AlignedStringPadding(n);
    WriteOutput(length, 4);
    WriteOutput(bytes, n);
    WriteOutput(m_state.zeroBlock, padding);
    return 4 + n + padding;
}

bool RepackWalk::CopyObjectUnchanged(ObjectContext& ctx) {
    WriteOutput(ctx.object.At(0), ctx.info.byteSize);
    return CommitObject(ctx, ctx.info.byteSize);
}

bool RepackWalk::CommitObject(ObjectContext& ctx, uint64_t newSize) {
    // Room for the object and its padding, or the 32-bit fields would wrap.
    if (uint64_t(m_state.file.DataOffset()) + m_state.outputOffset + newSize + 7 > kLargestFile)
        return Fail(FileRole::AssetFile, "the rebuilt file would reach 4 GiB");
    uint32_t size = static_cast<uint32_t>(newSize);
    m_state.file.SetObjectPlacement(ctx.index, ctx.outputStart, size);
    m_state.outputOffset += size;
    ctx.newSize = size;
    return true;
}

void RepackWalk::PadObjectTo8(uint32_t size) {
    uint32_t padding = (8 - size % 8) % 8;
    WriteOutput(m_state.zeroBlock, padding);
    m_state.outputOffset += padding;
}
