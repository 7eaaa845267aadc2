// The extraction: the names checked first, then each entry written over the
// game folder with the originals kept, in pieces as it inflates, and checked
// at its end; the window learns of it through the progress.
#include "PayloadExtraction.h"

#include "CFile.h"
#include "CreateFolders.h"
#include "EntryName.h"
#include "HeldProgram.h"
#include "KeptOriginals.h"
#include "MemoryZipIo.h"
#include "PatchDescription.h"
#include "WrittenPaths.h"

#include <windows.h>

#include <unzip.h>

#include <cstring>
#include <vector>

namespace {
const DWORD kFolderBit = 0x10;
const uLong kNameBufferSize = 260;

// The archive, open for reading in memory; closed when this goes, on every
// path out of the extraction (a file error included). No file of it exists
// that anyone could swap between its write and its read.
class OpenArchive {
public:
    OpenArchive(const uint8_t* bytes, size_t size)
        : m_io(bytes, size), m_archive(unzOpen2_64(nullptr, m_io.Functions())) {}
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
};

// Names of 260 bytes or more would not be terminated in the buffer.
bool ReadEntryInfo(unzFile archive, ArchiveEntry& entry) {
    if (unzGetCurrentFileInfo64(archive, &entry.info, entry.name, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    return entry.info.size_filename < kNameBufferSize;
}

// The open entry's bytes into file, piece by piece as they inflate. False
// when the data ends short of the recorded size (minizip checks the CRC-32
// only of an entry read to its recorded end) or fails its checksum: the
// caller then has a damaged file in the game folder, which the failed
// installation's undoing takes away again.
bool CopyEntryData(unzFile archive, const ArchiveEntry& entry, std::vector<unsigned char>& piece, CFile& file) {
    uint64_t copied = 0;
    int read = 0;
    while ((read = unzReadCurrentFile(archive, piece.data(), kExtractionPiece)) > 0) {
        file.Write(piece.data(), static_cast<UINT>(read));
        copied += static_cast<unsigned>(read);
    }
    int closed = unzCloseCurrentFile(archive);
    return read == 0 && closed == UNZ_OK && copied == entry.info.uncompressed_size;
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

// The file's bytes, through the held program's own handles when it is the
// repacker; the attributes only once it is written. False when the file
// cannot be made or held, or its data is damaged; a failed write raises a
// file error.
bool WriteFileEntry(unzFile archive, const ArchiveEntry& entry, const CStringW& target,
                    std::vector<unsigned char>& piece, HeldProgram& program) {
    bool isProgram = program.IsFor(target);
    CFile file;
    bool opened = isProgram ? program.OpenForWriting(file)
                            : file.Open(target, CFile::modeCreate | CFile::modeReadWrite) != FALSE;
    if (!opened || !CopyEntryData(archive, entry, piece, file)) return false;
    if (isProgram) {
        if (!program.HoldWritten(file, static_cast<uint32_t>(entry.info.crc))) return false;
    } else {
        file.Close();
    }
    ::SetFileAttributesW(target, static_cast<DWORD>(entry.info.external_fa));
    return true;
}

// The folders the entry needs are made first (and noted, so that a failed
// installation removes them again); an existing file is put aside before it is
// replaced, which leaves nothing at the target whose attributes could refuse
// the write. The attributes are applied only once the file is written.
// A folder that was there keeps its own attributes. False when a folder or the
// file cannot be made, the original cannot be kept, or the entry's data is
// damaged; a failed write raises a file error.
bool WriteEntry(unzFile archive, const ArchiveEntry& entry, std::vector<unsigned char>& piece,
                ExtractionTargets& targets) {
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
    return WriteFileEntry(archive, entry, target, piece, targets.program);
}

// The progress moves on once the entry is opened, before it is read and
// written. The description is the installer's own (PatchPlan), no game file:
// it takes its step and is passed over.
InstallResult ExtractCurrentEntry(unzFile archive, int position, std::vector<unsigned char>& piece,
                                  ExtractionTargets& targets, ExtractionProgress& progress) {
    ArchiveEntry entry;
    if (!ReadEntryInfo(archive, entry)) return InstallResult::EntryNotExtracted;
    if (std::strcmp(entry.name, kDescriptionName) == 0) {
        progress.EntryReached(position);
        return InstallResult::Succeeded;
    }
    bool opened = entry.IsFolder() || unzOpenCurrentFile(archive) == UNZ_OK;
    progress.EntryReached(position);
    if (!opened || !WriteEntry(archive, entry, piece, targets)) return InstallResult::EntryNotExtracted;
    return InstallResult::Succeeded;
}

// Every name, before anything is written: an archive with a name that would
// land outside the game folder (or anywhere else than its name says), or two
// names that land on one file, is a damaged patch. The walk meets a damaged
// directory as the extraction would.
InstallResult CheckEveryName(unzFile archive, int count) {
    if (count == 0) return InstallResult::Succeeded;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        ArchiveEntry entry;
        if (!ReadEntryInfo(archive, entry)) return InstallResult::EntryNotExtracted;
        std::string reason;
        if (!CheckEntryName(entry.name, reason)) return InstallResult::EntryNameRefused;
        names.push_back(entry.name);
        if (i < count - 1 && unzGoToNextFile(archive) != UNZ_OK) return InstallResult::NextEntryUnreachable;
    }
    std::string reason;
    if (!CheckEntryNamesApart(names, reason)) return InstallResult::EntryNameRefused;
    return unzGoToFirstFile(archive) == UNZ_OK ? InstallResult::Succeeded : InstallResult::ArchiveUnreadable;
}
}  // namespace

InstallResult ExtractArchive(const uint8_t* archiveBytes, size_t size, ExtractionTargets targets,
                             ExtractionProgress& progress) {
    OpenArchive archive(archiveBytes, size);
    unz_global_info64 global;
    if (!archive.Get() || unzGetGlobalInfo64(archive.Get(), &global) != UNZ_OK) return InstallResult::ArchiveUnreadable;
    int count = static_cast<int>(global.number_entry);
    InstallResult named = CheckEveryName(archive.Get(), count);
    if (named != InstallResult::Succeeded) return named;
    progress.ExtractionStarts(count);

    std::vector<unsigned char> piece(kExtractionPiece);
    for (int i = 0; i < count; ++i) {
        InstallResult extracted = ExtractCurrentEntry(archive.Get(), i + 1, piece, targets, progress);
        if (extracted != InstallResult::Succeeded) return extracted;
        if (i < count - 1 && unzGoToNextFile(archive.Get()) != UNZ_OK) return InstallResult::NextEntryUnreachable;
    }
    return InstallResult::Succeeded;
}
