// The extraction: the names checked first, then each entry read whole,
// checked, and written over the game folder with the originals kept; the
// window learns of it through the progress.
#include "PayloadExtraction.h"

#include "CFile.h"
#include "CreateFolders.h"
#include "EntryName.h"
#include "HeldProgram.h"
#include "KeptOriginals.h"
#include "MemoryZipIo.h"
#include "WrittenPaths.h"

#include <windows.h>

#include <unzip.h>

#include <vector>

namespace {
const DWORD kFolderBit = 0x10;
const uLong kNameBufferSize = 260;

// The archive, open for reading in memory; closed when this goes, on every
// path out of the extraction (a file error included). No file of it exists
// that anyone could swap between its write and its read.
class OpenArchive {
public:
    explicit OpenArchive(std::vector<uint8_t>& bytes) : m_io(bytes), m_archive(unzOpen2_64(nullptr, m_io.Functions())) {}
    ~OpenArchive() {
        if (m_archive) unzClose(m_archive);
    }
    unzFile Get() const { return m_archive; }

private:
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    MemoryZipIo m_io;
    unzFile m_archive;
};

struct ArchiveEntry {
    unz_file_info64 info;
    char name[kNameBufferSize];

    bool IsFolder() const { return (info.external_fa & kFolderBit) != 0; }
    // Each entry is read whole with one read, whose length is an int.
    bool FitsOneRead() const { return info.uncompressed_size <= 0x7FFFFFFF; }
    UINT Size() const { return static_cast<UINT>(info.uncompressed_size); }
};

// Names of 260 bytes or more would not be terminated in the buffer.
bool ReadEntryInfo(unzFile archive, ArchiveEntry& entry) {
    if (unzGetCurrentFileInfo64(archive, &entry.info, entry.name, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    return entry.info.size_filename < kNameBufferSize && entry.FitsOneRead();
}

// The entry's bytes, read whole; false on a short read or a checksum mismatch,
// both of which would otherwise put a damaged file into the game folder.
bool ReadEntryData(unzFile archive, const ArchiveEntry& entry, std::vector<unsigned char>& data) {
    try {
        data.resize(entry.Size());
    } catch (const std::bad_alloc&) {
        unzCloseCurrentFile(archive);
        return false;
    }
    int read = unzReadCurrentFile(archive, data.data(), entry.Size());
    int closed = unzCloseCurrentFile(archive);
    return read >= 0 && static_cast<UINT>(read) == entry.Size() && closed == UNZ_OK;
}

CStringW Widen(const char* text, UINT codePage) {
    int length = ::MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 0) return CStringW();
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    ::MultiByteToWideChar(codePage, 0, text, -1, wide.data(), length);
    return CStringW(wide.data());
}

// "Brinefall_Data/Ostrak.exe" becomes ".\Brinefall_Data\Ostrak.exe"; a folder
// entry keeps its trailing separator.
CStringW TargetPath(const char* entryName) {
    CStringW target;
    target.Format(L".\\%s", Widen(entryName, CP_THREAD_ACP).GetString());
    target.Replace(L'/', L'\\');
    return target;
}

// The folders the entry needs are made first (and noted, so that a failed
// installation removes them again); an existing file is put aside before it is
// replaced, which leaves nothing at the target whose attributes could refuse
// the write. The attributes are applied only once the file is written.
// A folder that was there keeps its own attributes. False when a folder or the
// file cannot be made, or the original cannot be kept; a failed write raises
// a file error.
bool WriteEntry(const ArchiveEntry& entry, const std::vector<unsigned char>& data, ExtractionTargets& targets) {
    CStringW target = TargetPath(entry.name);
    std::vector<CStringW> created;
    bool foldersMade = CreateFoldersUpToLastBackslash(target, created);
    targets.originals.NoteCreatedFolders(created);
    targets.written.Add(created);
    if (!foldersMade) return false;
    if (entry.IsFolder()) {
        // Only a folder this installation made takes the recorded attributes.
        if (targets.written.Contains(target.Left(target.GetLength() - 1)))
            ::SetFileAttributesW(target, static_cast<DWORD>(entry.info.external_fa));
        return true;
    }
    EntryContent content{entry.info.uncompressed_size, static_cast<DWORD>(entry.info.crc)};
    if (!targets.originals.KeepBeforeWriting(target, content)) return false;
    targets.written.Add(target);
    if (targets.program.IsFor(target)) {
        if (!targets.program.WriteAndHold(data.data(), entry.Size(), static_cast<uint32_t>(entry.info.crc))) return false;
    } else {
        CFile file;
        if (!file.Open(target, CFile::modeCreate | CFile::modeReadWrite)) return false;
        file.Write(data.data(), entry.Size());
        file.Close();
    }
    ::SetFileAttributesW(target, static_cast<DWORD>(entry.info.external_fa));
    return true;
}

// The progress moves on once the entry is opened, before it is read and written.
InstallResult ExtractCurrentEntry(unzFile archive, int position, ExtractionTargets& targets,
                                  ExtractionProgress& progress) {
    ArchiveEntry entry;
    if (!ReadEntryInfo(archive, entry)) return InstallResult::EntryNotExtracted;
    bool opened = entry.IsFolder() || unzOpenCurrentFile(archive) == UNZ_OK;
    progress.EntryReached(position);
    std::vector<unsigned char> data;
    if (!opened || (!entry.IsFolder() && !ReadEntryData(archive, entry, data))) return InstallResult::EntryNotExtracted;
    if (!WriteEntry(entry, data, targets)) return InstallResult::EntryNotExtracted;
    return InstallResult::Succeeded;
}

// Every name, before anything is written: an archive with a name that would
// land outside the game folder (or anywhere else than its name says) is a
// damaged patch. The walk meets a damaged directory as the extraction would.
InstallResult CheckEveryName(unzFile archive, int count) {
    if (count == 0) return InstallResult::Succeeded;
    for (int i = 0; i < count; ++i) {
        ArchiveEntry entry;
        if (!ReadEntryInfo(archive, entry)) return InstallResult::EntryNotExtracted;
        std::string reason;
        if (!CheckEntryName(entry.name, reason)) return InstallResult::EntryNameRefused;
        if (i < count - 1 && unzGoToNextFile(archive) != UNZ_OK) return InstallResult::NextEntryUnreachable;
    }
    return unzGoToFirstFile(archive) == UNZ_OK ? InstallResult::Succeeded : InstallResult::ArchiveUnreadable;
}
}  // namespace

InstallResult ExtractArchive(std::vector<uint8_t>& archiveBytes, ExtractionTargets targets, ExtractionProgress& progress) {
    OpenArchive archive(archiveBytes);
    unz_global_info64 global;
    if (!archive.Get() || unzGetGlobalInfo64(archive.Get(), &global) != UNZ_OK) return InstallResult::ArchiveUnreadable;
    int count = static_cast<int>(global.number_entry);
    InstallResult named = CheckEveryName(archive.Get(), count);
    if (named != InstallResult::Succeeded) return named;
    progress.ExtractionStarts(count);

    for (int i = 0; i < count; ++i) {
        InstallResult extracted = ExtractCurrentEntry(archive.Get(), i + 1, targets, progress);
        if (extracted != InstallResult::Succeeded) return extracted;
        if (i < count - 1 && unzGoToNextFile(archive.Get()) != UNZ_OK) return InstallResult::NextEntryUnreachable;
    }
    return InstallResult::Succeeded;
}
