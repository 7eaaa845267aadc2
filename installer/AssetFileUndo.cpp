#include "AssetFileUndo.h"

AssetFileUndo::FileId AssetFileUndo::IdOf(const CStringW& path) {
    FileId id;
    HANDLE file = ::CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return id;
    BY_HANDLE_FILE_INFORMATION information;
    if (::GetFileInformationByHandle(file, &information)) {
        id.volume = information.dwVolumeSerialNumber;
        id.high = information.nFileIndexHigh;
        id.low = information.nFileIndexLow;
        id.known = true;
    }
    ::CloseHandle(file);
    return id;
}

void AssetFileUndo::NoteBeforeRun(const std::vector<CStringW>& assetFiles) {
    m_files.clear();
    for (const CStringW& path : assetFiles) m_files.push_back(AssetFile{path, IdOf(path), ::GetFileAttributesW(path)});
}

// A rename keeps a file's identity: the backup that is the asset file of
// before the run is its original, and goes back over the rebuild in one step.
std::vector<CStringW> AssetFileUndo::PutOriginalsBack() {
    std::vector<CStringW> notBack;
    for (const AssetFile& file : m_files) {
        CStringW backup = file.path + L"_bak";
        if (!(IdOf(backup) == file.id) || IdOf(file.path) == file.id) continue;
        ::SetFileAttributesW(file.path, FILE_ATTRIBUTE_NORMAL);
        if (!::MoveFileExW(backup, file.path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            notBack.push_back(file.path);
            continue;
        }
        ::SetFileAttributesW(file.path, file.attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL
                                                                                   : file.attributes);
    }
    m_files.clear();
    return notBack;
}
