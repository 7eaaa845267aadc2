// Extraction of the payload archive into the current folder, in archive
// order, with the attributes the archive records for each entry.
#include "QimbalDlg.h"

#include "CreateFolders.h"
#include "KeptOriginals.h"

#include <vector>

namespace {
const char kArchiveName[] = "_cn_dat.bin";
const DWORD kFolderBit = 0x10;
const uLong kNameBufferSize = 260;

const wchar_t kErrorCaption[] = L"错误";
const wchar_t kCannotOpenArchive[] = L"打开文件错误";
const wchar_t kCannotExtract[] = L"解压文件错误";
const wchar_t kExtracting[] = L"汉化中...请稍候...!";

// The archive file, open for reading; closed when this goes, on every path out
// of the extraction (a file error included), so that a later attempt in the
// same window can delete and write the archive file again.
class OpenArchive {
public:
    explicit OpenArchive(const char* path) : m_archive(unzOpen64(path)) {}
    ~OpenArchive() {
        if (m_archive) unzClose(m_archive);
    }
    unzFile Get() const { return m_archive; }

private:
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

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
// replaced. The attributes are reset first so that hidden files of an earlier
// installation can be overwritten, and applied only once the file is written.
// False when a folder or the file cannot be made, or the original cannot be
// kept; a failed write raises a file error.
bool WriteEntry(const ArchiveEntry& entry, const std::vector<unsigned char>& data, KeptOriginals& originals) {
    CStringW target = TargetPath(entry.name);
    std::vector<CStringW> created;
    bool foldersMade = CreateFoldersUpToLastBackslash(target, created);
    originals.NoteCreatedFolders(created);
    if (!foldersMade) return false;
    if (!entry.IsFolder() && !originals.KeepBeforeWriting(target)) return false;
    ::SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
    if (!entry.IsFolder()) {
        CFile file;
        if (!file.Open(target, CFile::modeCreate | CFile::modeReadWrite)) return false;
        file.Write(data.data(), entry.Size());
        file.Close();
    }
    ::SetFileAttributesW(target, static_cast<DWORD>(entry.info.external_fa));
    return true;
}
}  // namespace

int CQimbalDlg::ExtractPayload(KeptOriginals& originals) {
    OpenArchive archive(kArchiveName);
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive.Get(), &global) != UNZ_OK) {
        MessageBox(kCannotOpenArchive, kErrorCaption, MB_OK);
        return 1;
    }
    int count = static_cast<int>(global.number_entry);
    m_progress.SetRange(0, static_cast<short>(count));
    m_progress.SetStep(1);
    m_progress.ShowWindow(SW_SHOWNORMAL);
    SetDlgItemText(IDC_STATUS, kExtracting);

    for (int i = 0; i < count; ++i) {
        if (ExtractCurrentEntry(archive.Get(), i + 1, originals) != 0) return 1;
        // A failed move has no message of its own; the install command reports it.
        if (i < count - 1 && unzGoToNextFile(archive.Get()) != UNZ_OK) return 1;
    }
    return 0;
}

int CQimbalDlg::ExtractCurrentEntry(unzFile archive, int position, KeptOriginals& originals) {
    ArchiveEntry entry;
    if (!ReadEntryInfo(archive, entry)) return ReportEntryFailure();
    bool opened = entry.IsFolder() || unzOpenCurrentFile(archive) == UNZ_OK;
    m_progress.SetPos(position);
    std::vector<unsigned char> data;
    if (!opened || (!entry.IsFolder() && !ReadEntryData(archive, entry, data))) return ReportEntryFailure();
    if (!WriteEntry(entry, data, originals)) return ReportEntryFailure();
    return 0;
}

int CQimbalDlg::ReportEntryFailure() {
    MessageBox(kCannotExtract, kErrorCaption, MB_OK);
    return 1;
}
