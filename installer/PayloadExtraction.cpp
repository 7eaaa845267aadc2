// The extraction: the names checked first, then each entry written over the
// game folder with the originals kept, in pieces as it inflates, and checked
// at its end; the window learns of it through the progress.
#include "PayloadExtraction.h"

#include "CFile.h"
#include "CreateFolders.h"
#include "DeleteFileRetried.h"
#include "EntryName.h"
#include "HeldProgram.h"
#include "KeptNames.h"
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

// Notes where and why the extraction stops; false, for the caller to return.
bool StopAt(ExtractionTargets& targets, const CStringW& path, DWORD error = ::GetLastError()) {
    targets.stoppedAt = StoppedAt{path, error};
    return false;
}

// The repacker's file, written through the held program's own handles at its
// place (the entry's target, unless placed elsewhere) and held from then on;
// a file under its name (left by an ended installation) is kept aside like
// any other.
bool WriteProgramEntry(unzFile archive, const ArchiveEntry& entry, std::vector<unsigned char>& piece,
                       ExtractionTargets& targets) {
    HeldProgram& program = targets.program;
    const CStringW target = program.Path();
    EntryContent content{entry.info.uncompressed_size, static_cast<DWORD>(entry.info.crc)};
    if (!targets.originals.KeepBeforeWriting(target, content)) return StopAt(targets, target);
    targets.written.Add(target);
    CFile file;
    if (!program.OpenForWriting(file)) return StopAt(targets, target);
    if (!CopyEntryData(archive, entry, piece, file)) return StopAt(targets, target, ERROR_SUCCESS);
    file.Flush();
    if (!program.HoldWritten(file, static_cast<uint32_t>(entry.info.crc))) return StopAt(targets, target);
    ::SetFileAttributesW(target, static_cast<DWORD>(entry.info.external_fa));
    return true;
}

// A file being written under its temporary name, deleted again unless it was
// moved into place: after a damaged entry, and after a file error that ends
// the extraction on its way out.
class TemporaryFile {
public:
    explicit TemporaryFile(const CStringW& path) : m_path(path), m_placed(false) {}
    ~TemporaryFile() {
        if (!m_placed) DeleteFileRetried(m_path);
    }
    const CStringW& Path() const { return m_path; }
    void Placed() { m_placed = true; }

private:
    CStringW m_path;
    bool m_placed;
};

// A file that may replace an original is written whole under a temporary
// name beside its target and handed to the disk; only then is the original
// put aside and the new file moved into its place, in one step. A run that
// is ended at any moment leaves the target as it was, or its original aside with the complete new file
// beside it; never a part of a file under the target's name, which a later
// run could take for an original. A temporary file that a run ended while
// writing left is written over by the next. False when the file cannot be
// made, its data is damaged, the original cannot be kept, or the new file
// cannot take its place; a failed write raises a file error.
bool WriteThroughTemporary(unzFile archive, const ArchiveEntry& entry, const CStringW& target,
                           std::vector<unsigned char>& piece, ExtractionTargets& targets) {
    TemporaryFile temporary(KeptOriginals::WritingPath(target));
    targets.written.Add(temporary.Path());
    {
        CFile file;
        if (!file.Open(temporary.Path(), CFile::modeCreate | CFile::modeReadWrite)) return StopAt(targets, target);
        if (!CopyEntryData(archive, entry, piece, file)) return StopAt(targets, target, ERROR_SUCCESS);
        file.Flush();
        file.Close();
    }
    EntryContent content{entry.info.uncompressed_size, static_cast<DWORD>(entry.info.crc)};
    if (!targets.originals.KeepBeforeWriting(target, content)) return StopAt(targets, target);
    targets.written.Add(target);
    if (!::MoveFileExW(temporary.Path(), target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return StopAt(targets, target);
    temporary.Placed();
    ::SetFileAttributesW(target, static_cast<DWORD>(entry.info.external_fa));
    return true;
}

// A file in a folder this extraction made replaces no original, and a later
// run never looks for one in it (the replacement folder is set aside whole):
// it is written under its own name, and left to the system's writing. A patch
// of thousands of such files would otherwise wait for the disk, and for
// Windows to look up a second name, thousands of times.
bool WriteNewFile(unzFile archive, const ArchiveEntry& entry, const CStringW& target, std::vector<unsigned char>& piece,
                  ExtractionTargets& targets) {
    EntryContent content{entry.info.uncompressed_size, static_cast<DWORD>(entry.info.crc)};
    if (!targets.originals.KeepBeforeWriting(target, content)) return StopAt(targets, target);
    targets.written.Add(target);
    CFile file;
    if (!file.Open(target, CFile::modeCreate | CFile::modeReadWrite)) return StopAt(targets, target);
    if (!CopyEntryData(archive, entry, piece, file)) return StopAt(targets, target, ERROR_SUCCESS);
    file.Close();
    ::SetFileAttributesW(target, static_cast<DWORD>(entry.info.external_fa));
    return true;
}

// The folders the entry needs are made first (and noted, so that a failed
// installation removes them again); an existing file is put aside before it is
// replaced, which leaves nothing at the target whose attributes could refuse
// the new file. The attributes are applied only once the file is in place.
// A folder that was there keeps its own attributes. False when a folder or the
// file cannot be made, the original cannot be kept, or the entry's data is
// damaged; a failed write raises a file error.
bool WriteEntry(unzFile archive, const ArchiveEntry& entry, std::vector<unsigned char>& piece,
                ExtractionTargets& targets) {
    CStringW target = TargetPath(entry.name);
    targets.stoppedAt = StoppedAt{target, ERROR_SUCCESS};  // for a file error raised on the way
    std::vector<CStringW> created;
    bool foldersMade = CreateFoldersUpToLastBackslash(target, created);
    targets.originals.NoteCreatedFolders(created);
    targets.written.Add(created);
    if (!foldersMade) return StopAt(targets, target);
    if (entry.IsFolder()) {
        // Only a folder this installation made takes the recorded attributes.
        if (targets.written.Contains(target.Left(target.GetLength() - 1)))
            ::SetFileAttributesW(target, static_cast<DWORD>(entry.info.external_fa));
        return true;
    }
    if (targets.program.IsFor(target)) return WriteProgramEntry(archive, entry, piece, targets);
    if (targets.originals.MayReplaceAnOriginal(target))
        return WriteThroughTemporary(archive, entry, target, piece, targets);
    return WriteNewFile(archive, entry, target, piece, targets);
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
// land outside the game folder (or anywhere else than its name says), two
// names that land on one file, or a name that the repacker or the installer
// keeps for a file of its own (which the entry would overwrite, or a later
// run take for its own), is a damaged patch. The walk meets a damaged
// directory as the extraction would.
InstallResult CheckEveryName(unzFile archive, int count, const std::vector<std::string>& assetFiles) {
    if (count == 0) return InstallResult::Succeeded;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        ArchiveEntry entry;
        if (!ReadEntryInfo(archive, entry)) return InstallResult::EntryNotExtracted;
        std::string reason;
        if (!CheckEntryName(entry.name, reason)) return InstallResult::EntryNameRefused;
        if (!KeptNameFault(entry.name, assetFiles).empty()) return InstallResult::EntryNameRefused;
        names.push_back(entry.name);
        if (i < count - 1 && unzGoToNextFile(archive) != UNZ_OK) return InstallResult::NextEntryUnreachable;
    }
    std::string reason;
    if (!CheckEntryNamesApart(names, reason)) return InstallResult::EntryNameRefused;
    return unzGoToFirstFile(archive) == UNZ_OK ? InstallResult::Succeeded : InstallResult::ArchiveUnreadable;
}
}  // namespace

InstallResult ExtractArchive(const uint8_t* archiveBytes, size_t size, const std::vector<std::string>& assetFiles,
                             ExtractionTargets targets, ExtractionProgress& progress) {
    OpenArchive archive(archiveBytes, size);
    unz_global_info64 global;
    if (!archive.Get() || unzGetGlobalInfo64(archive.Get(), &global) != UNZ_OK) return InstallResult::ArchiveUnreadable;
    int count = static_cast<int>(global.number_entry);
    InstallResult named = CheckEveryName(archive.Get(), count, assetFiles);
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

ReplacementFiles FilesInFolderEntry(const uint8_t* archiveBytes, size_t size, const std::string& folder) {
    ReplacementFiles files;
    OpenArchive archive(archiveBytes, size);
    if (!archive.Get() || unzGoToFirstFile(archive.Get()) != UNZ_OK) return files;
    do {
        ArchiveEntry entry;
        if (!ReadEntryInfo(archive.Get(), entry)) break;
        std::string name = entry.name;
        if (entry.IsFolder() || name.compare(0, folder.size(), folder) != 0) continue;
        std::string below = name.substr(folder.size());
        for (char& c : below)
            if (c == '/') c = '\\';
        files[FoldedName(Widen(below.c_str(), CP_THREAD_ACP))] =
            EntryContent{entry.info.uncompressed_size, static_cast<DWORD>(entry.info.crc)};
    } while (unzGoToNextFile(archive.Get()) == UNZ_OK);
    return files;
}

ULONGLONG UnpackedSize(const uint8_t* archiveBytes, size_t size) {
    OpenArchive archive(archiveBytes, size);
    if (!archive.Get() || unzGoToFirstFile(archive.Get()) != UNZ_OK) return 0;
    ULONGLONG total = 0;
    do {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive.Get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        total += info.uncompressed_size;
    } while (unzGoToNextFile(archive.Get()) == UNZ_OK);
    return total;
}
