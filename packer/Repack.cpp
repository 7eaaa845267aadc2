// The rebuild walk and the sub-steps that the replacement rules share.
#include "Repack.h"

#include "FileReadAt.h"
#include "ObjectFields.h"
#include "ReplacementName.h"
#include "WalkRecorder.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {
const uint64_t kLargest32BitFile = 0xFFFFFFFFull;  // offsets and sizes before format 22 are 32-bit
const uint64_t kLargest64BitFile = uint64_t(1) << 62;
// A pending copy goes out once it is this long, so that the rebuilt file grows
// with the progress shown rather than all at the end.
const uint64_t kLongestPendingCopy = 64u << 20;
const uint32_t kDryRunWindow = 64u << 10;

uint64_t NextObjectStart(const SerializedFile& file, const std::vector<uint32_t>& order, uint32_t step) {
    if (step + 1 >= order.size()) return UINT64_MAX;
    return file.ObjectOffset(file.ReadObjectInfo(order[step + 1]));
}

bool IsZero(const unsigned char* bytes, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i)
        if (bytes[i] != 0) return false;
    return true;
}
}  // namespace

RepackWalk::RepackWalk(CFile& backup, CFile& asset, CFile& replacement, const RepackPaths& paths,
                       const FileLookup& files, RepackProgress& progress)
    : m_backupFile(backup), m_assetFile(asset), m_replacementFile(replacement), m_files(files),
      m_progress(progress), m_output(asset, backup), m_backup(backup), m_paths(paths), m_writeBack(asset) {
    m_state.folder = paths.unpakFolder;
}

RepackWalk::RepackWalk(CFile& backup, CFile& asset, CFile& replacement, const RepackPaths& paths,
                       const FileLookup& files, RepackProgress& progress, WalkRecorder& recorder)
    : RepackWalk(backup, asset, replacement, paths, files, progress) {
    m_recorder = &recorder;
    // Nothing is copied from the window, so it need hold only what the rules
    // read: a large one would read the whole file.
    m_backup.SetWindowSize(kDryRunWindow);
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
        ok = ReadBackup() && SeekToDataArea() && WalkObjects() && FinishFile();
    } catch (CFileException* e) {
        // The reads of the backup and of the replacement files catch their own:
        // what arrives here came from the asset file.
        ok = Fail(FileRole::AssetFile, "it could not be written", e, m_paths.asset);
    } catch (const SourceReadFailure& e) {
        ok = Fail(FileRole::Backup, e.cause);
    } catch (const std::bad_alloc&) {
        ok = Fail(FileRole::None, "out of memory");
    } catch (const std::length_error&) {
        ok = Fail(FileRole::None, "out of memory");
    }
    if (!ok) {
        m_output.Discard();
        m_replacementFile.Abort();
    }
    ReleaseTextBoxSource();
    m_state.metadata.Release();
    m_backup.Release();
    return ok ? 0 : 1;
}

// Only the header and metadata are held; the objects are read as the walk
// reaches them.
bool RepackWalk::ReadBackup() {
    CStringA cause;
    if (!m_state.metadata.Load(m_backupFile, cause))
        return Fail(m_state.metadata.OutOfMemory() ? FileRole::None : FileRole::Backup, cause);
    m_backup.SetLength(m_state.metadata.File().FileLength());
    return true;
}

bool RepackWalk::SeekToDataArea() {
    if (!m_recorder) m_assetFile.Seek(m_state.metadata.File().DataOffset(), CFile::begin);
    m_state.outputOffset = 0;
    m_state.pending = PendingCopy();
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
    // here spares an existence check per object, and reading any object.
    m_state.folderPresent = m_files.FolderExists(m_state.folder);
    if (!LoadTextBoxSource()) return false;
    OrderObjects();
    const uint32_t count = m_state.metadata.File().ObjectCount();
    for (uint32_t step = 0; step < count; ++step) {
        const uint32_t index = m_state.order[step];
        ObjectContext ctx;
        if (!StartObject(index, ctx)) return false;
        m_state.index = index;
        m_state.step = step;
        bool done = ctx.objectClass ? (this->*RuleFor(ctx.objectClass->kind))(ctx) : CopyObjectUnchanged(ctx);
        if (!done || !PadObject(ctx.newSize)) return false;
        if (!ctx.unchanged) m_replacedAny = true;
        StartWriteBackAsItGrows();
        if (m_recorder) m_recorder->ObjectDone(ctx, !ctx.unchanged);
        m_progress.ObjectDone(step + 1, count);
    }
    if (m_recorder) m_recorder->TextBoxesDone(m_state.textBox);
    ReleaseTextBoxSource();
    return true;
}

// The later formats' rebuild keeps the order the backup stores the objects
// in, which the engine does not always make the table's; objects the backup
// stores at the same place keep their table order.
void RepackWalk::OrderObjects() {
    const SerializedFile& file = m_state.metadata.File();
    const uint32_t count = file.ObjectCount();
    m_state.order.resize(count);
    for (uint32_t i = 0; i < count; ++i) m_state.order[i] = i;
    const bool later = file.Format().keepsDataOrder;
    m_state.objectAlignment = later ? ObjectAlignmentOfEngine(file.EngineVersion()) : 8;
    if (!later) return;
    std::vector<uint64_t> starts(count);
    for (uint32_t i = 0; i < count; ++i) starts[i] = file.ReadObjectInfo(i).byteStart;
    std::stable_sort(m_state.order.begin(), m_state.order.end(),
                     [&starts](uint32_t a, uint32_t b) { return starts[a] < starts[b]; });
}

// A text box is told from any other object of a negative type id by a marker
// inside it, so only those objects are read before their rule runs.
bool RepackWalk::StartObject(uint32_t index, ObjectContext& ctx) {
    const SerializedFile& file = m_state.metadata.File();
    ctx.index = index;
    ctx.info = file.ReadObjectInfo(index);
    if (!file.ObjectInFile(ctx.info)) {
        CStringA cause;
        cause.Format("object %u: its data lies outside the file", static_cast<unsigned>(index));
        return Fail(FileRole::Backup, cause);
    }
    ctx.objectStart = file.ObjectOffset(ctx.info);
    ctx.outputStart = m_state.outputOffset;
    // Without a file that could replace the object no rule runs, so no class is needed.
    if (!MayBeReplaced(ctx)) return true;
    if (ctx.info.typeId < 0 && !LoadStoredBytes(ctx, kTextBoxMarkerOffset + 4)) return false;
    ctx.objectClass = &ClassOfObject(ctx.info.typeId, ctx.object, file.Layout());
    return true;
}

// Every replacement file's name begins with the object's index and "_", but
// for the text boxes', which a negative type id may be.
bool RepackWalk::MayBeReplaced(const ObjectContext& ctx) const {
    if (!m_state.folderPresent) return false;
    if (ctx.info.typeId < 0 && m_state.textBox.present) return true;
    CStringA prefix;
    prefix.Format("%u_", static_cast<unsigned>(ctx.index));
    return m_files.MayHoldNameStartingWith(m_state.folder, prefix);
}

bool RepackWalk::FinishFile() {
    SerializedFile& file = m_state.metadata.File();
    file.SetFileSize(file.DataOffset() + m_state.outputOffset);
    if (m_recorder) return true;
    if (!CopyPending()) return false;
    m_output.Flush();
    m_assetFile.Seek(0, CFile::begin);
    m_assetFile.Write(m_state.metadata.Bytes(), file.DataOffset());
    // The metadata goes in front of the objects, though written after them.
    Crc32c whole;
    whole.Add(m_state.metadata.Bytes(), file.DataOffset());
    whole.Append(m_output.Written());
    if (m_output.Written().Length() != m_state.outputOffset)
        return Fail(FileRole::AssetFile, "its checksum does not count every byte written");
    m_written.size = whole.Length();
    m_written.crc32c = whole.Value();
    return true;
}

bool RepackWalk::LoadStoredBytes(ObjectContext& ctx, uint64_t length) {
    const uint32_t n = length < ctx.info.byteSize ? static_cast<uint32_t>(length) : ctx.info.byteSize;
    if (ctx.loaded.size() < n) {
        ctx.loaded.resize(n);
        if (!ReadBackupBytes(ctx.objectStart, n, ctx.loaded.data())) return false;
    }
    ctx.object = m_state.metadata.File().ObjectView(ctx.loaded.data(), ctx.loaded.size());
    return true;
}

// A name field that does not fit in the object's stored bytes is no failure:
// the rules then copy the object unchanged, as for any replacement that
// cannot apply. Only the length and the name are read, not the object.
bool RepackWalk::ReadObjectName(ObjectContext& ctx, uint32_t& nameFieldSize, bool& fits) {
    fits = false;
    uint32_t length;
    if (!LoadStoredBytes(ctx, 4)) return false;
    if (!ctx.object.ReadU32(0, length)) return true;
    // A length that the object cannot hold is told from the length alone:
    // nothing more of the object is loaded for it.
    const uint64_t fieldSize = 4ull + length + AlignedStringPadding(length);
    if (fieldSize > ctx.info.byteSize) return true;
    if (!LoadStoredBytes(ctx, fieldSize)) return false;
    NameField field;
    if (!ReadNameField(ctx.object, field)) return true;
    ctx.name = field.name;
    nameFieldSize = field.size;
    fits = true;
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
    if (size > kLargest32BitFile) return Fail(role, "it is 4 GiB or larger", path);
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

bool RepackWalk::LoadObjectReplacement(const ObjectContext& ctx, const CStringA& path, LoadedFile& loaded) {
    if (!LoadReplacement(path, loaded)) return false;
    if (m_recorder) m_recorder->FileLoaded(ctx, path.Mid(m_state.folder.GetLength()), loaded);
    return true;
}

bool RepackWalk::WriteOutput(const void* bytes, uint32_t n) {
    if (m_recorder) {
        m_recorder->Output(bytes, n);
        return true;
    }
    if (!CopyPending()) return false;
    m_output.Write(bytes, n);
    return true;
}

// The size is counted in 64 bits: a string of nearly 4 GiB makes a field of
// more, which is refused before any of it is written, not wrapped.
bool RepackWalk::WriteAlignedString(const void* bytes, uint32_t n, uint64_t& written) {
    unsigned char length[4];
    m_state.metadata.File().ObjectView(length, 4).WriteU32(0, n);  // in the objects' byte order
    uint32_t padding = AlignedStringPadding(n);
    written = 4ull + n + padding;
    if (!RoomInFileFor(written)) return false;
    return WriteOutput(length, 4) && WriteOutput(bytes, n) && WriteOutput(m_state.zeroBlock, padding);
}

// The object joins the pending copy when its stored bytes follow the copy's
// last byte in the backup; else the pending copy goes out and a new one starts.
bool RepackWalk::CopyObjectUnchanged(ObjectContext& ctx) {
    ctx.unchanged = true;
    if (m_recorder) return CommitObject(ctx, ctx.info.byteSize);
    PendingCopy& pending = m_state.pending;
    bool joins = pending.End() == ctx.objectStart && pending.length < kLongestPendingCopy;
    if (pending.length > 0 && !joins && !CopyPending()) return false;
    if (pending.length == 0) pending.start = ctx.objectStart;
    pending.length += ctx.info.byteSize;
    return CommitObject(ctx, ctx.info.byteSize);
}

// What the window holds of a pending copy is written from it: those bytes
// were read already. The rest is read into the window, or for a short copy
// into the writer's buffer.
bool RepackWalk::CopyPending() {
    WriteHeldPending();
    PendingCopy& pending = m_state.pending;
    if (pending.length == 0) return true;
    if (pending.length > kSmallCopy) return CopyThroughWindow();
    const PendingCopy copy = pending;
    pending = PendingCopy();
    return CopySmallPending(copy);
}

// A long span passes through the window, each byte read once and counted by
// the checksum as it is written. A copy by the system would save the process
// that one read, but the checksum would then read the span a second time.
bool RepackWalk::CopyThroughWindow() {
    while (m_state.pending.length > 0) {
        if (!m_backup.MoveTo(m_state.pending.start)) return FailBackupRead();
        WriteHeldPending();
    }
    return true;
}

// A short copy, as a table out of storage order makes one per object, is read
// straight into the writer's buffer: one read, no copy, and no write of its
// own; the reads run beside the walk, the checksum and the writes.
bool RepackWalk::CopySmallPending(const PendingCopy& copy) {
    CStringA cause;
    if (!m_output.ReadInto(copy.start, static_cast<uint32_t>(copy.length), cause)) return Fail(FileRole::Backup, cause);
    return true;
}

// The rebuild goes to disk in full before it replaces the asset file. Left to
// the end, that wait comes after the walk; started as the file grows, the disk
// works while the walk does.
void RepackWalk::StartWriteBackAsItGrows() {
    const uint64_t kStep = 16u << 20;
    if (m_recorder || m_state.outputOffset - m_writeBackStartedAt < kStep) return;
    m_writeBackStartedAt = m_state.outputOffset;
    m_writeBack.Start();
}

void RepackWalk::WriteHeldPending() {
    PendingCopy& pending = m_state.pending;
    const uint64_t heldFrom = m_backup.HeldFrom(pending.start);
    const uint64_t held = pending.length < heldFrom ? pending.length : heldFrom;
    if (held == 0) return;
    m_output.WriteThrough(m_backup.Held(pending.start, held), static_cast<UINT>(held));
    pending.start += held;
    pending.length -= held;
}

// Before the window moves on, what it holds of the pending copy goes out. The
// next window then starts where the rest of the pending copy does, when that
// and the bytes asked for fit in it: so the objects of a run are read once,
// each into one window, and written from there.
bool RepackWalk::ReadBackupBytes(uint64_t offset, uint32_t length, unsigned char* out) {
    if (!m_backup.Held(offset, length)) {
        WriteHeldPending();
        const PendingCopy& pending = m_state.pending;
        const bool restFits = pending.length > 0 && offset >= pending.start &&
                              offset + length - pending.start <= m_backup.WindowSize();
        if (restFits && !m_backup.MoveTo(pending.start)) return FailBackupRead();
        if (!restFits && !CopyPending()) return false;
    }
    if (!m_backup.Read(offset, length, out)) return FailBackupRead();
    return true;
}

// No memory for the window concerns no one file.
bool RepackWalk::FailBackupRead() {
    if (m_backup.OutOfMemory()) return Fail(FileRole::None, m_backup.Cause());
    return Fail(FileRole::Backup, m_backup.Cause());
}

// Room after the objects so far for bytes and their padding, or the 32-bit
// fields would wrap.
bool RepackWalk::RoomInFileFor(uint64_t bytes) {
    const SerializedFile& file = m_state.metadata.File();
    const uint64_t largest = file.Format().wideHeader ? kLargest64BitFile : kLargest32BitFile;
    if (uint64_t(file.DataOffset()) + m_state.outputOffset + bytes + 15 <= largest) return true;
    return Fail(FileRole::AssetFile, file.Format().wideHeader ? "the rebuilt file would reach 4 EiB"
                                                               : "the rebuilt file would reach 4 GiB");
}

bool RepackWalk::CommitObject(ObjectContext& ctx, uint64_t newSize) {
    if (!RoomInFileFor(newSize)) return false;
    SerializedFile& file = m_state.metadata.File();
    uint32_t size = static_cast<uint32_t>(newSize);
    file.SetObjectPlacement(ctx.index, ctx.outputStart, size);
    m_state.outputOffset += size;
    ctx.newSize = size;
    return true;
}

// After an unchanged object the pending copy ends with it; where the backup
// holds zeros right after it, the copy takes them as the padding, so that
// objects laid out as the engine lays them out go out in one span. (Reading
// them may send the pending copy out first, when the window moves on.) The
// later formats leave the last object unpadded, as the engine does.
bool RepackWalk::PadObject(uint32_t size) {
    const uint32_t alignment = m_state.objectAlignment;
    const bool last = m_state.step + 1 == m_state.order.size();
    if (last && !m_state.metadata.File().Format().padsLastObject) return true;
    uint32_t padding = (alignment - size % alignment) % alignment;
    if (padding == 0) return true;
    m_state.outputOffset += padding;
    if (m_recorder) return true;
    PendingCopy& pending = m_state.pending;
    const uint64_t fileLength = m_state.metadata.File().FileLength();
    if (pending.length > 0 && pending.End() + padding <= fileLength) {
        // Mostly the window holds them already: they are looked at in place.
        // Else the window moves on only where the next object follows them:
        // in a table out of storage order it would serve no other object, and
        // the copy goes out here with zeros as its padding.
        const unsigned char* stored = m_backup.Held(pending.End(), padding);
        unsigned char read[16];
        if (!stored && !NextObjectContinuesRun(padding)) return WriteOutput(m_state.zeroBlock, padding);
        if (!stored) {
            if (!ReadBackupBytes(pending.End(), padding, read)) return false;
            stored = read;
        }
        if (pending.length > 0 && IsZero(stored, padding)) {
            pending.length += padding;
            return true;
        }
    }
    return WriteOutput(m_state.zeroBlock, padding);
}

// Looked up only when the window does not hold the padding, not for every object.
bool RepackWalk::NextObjectContinuesRun(uint32_t padding) const {
    return NextObjectStart(m_state.metadata.File(), m_state.order, m_state.step) == m_state.pending.End() + padding;
}
