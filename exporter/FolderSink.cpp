#include "FolderSink.h"

#include "FileApi.h"
#include "FileSystem.h"
#include "ReplacementName.h"

namespace {
bool EndsWithSeparator(const CStringA& path) {
    if (path.IsEmpty()) return false;
    char last = path[path.GetLength() - 1];
    return last == OSTRAK_PATH_SEPARATOR[0] || last == '/';
}

// Writes the pieces from the one given on and closes the file. False when
// the asset file could not be read (failure says why); a failed write raises.
bool WritePieces(CFile& file, FileContent& content, const unsigned char* data, uint32_t size, Failure& failure) {
    while (size > 0) {
        file.Write(data, size);
        if (!content.NextPiece(data, size, failure)) return false;
    }
    file.Close();
    return true;
}
}  // namespace

// The folder must exist before the first file goes in; it is never the asset
// file or its backup.
bool PrepareExportFolder(const CStringA& folder, const CStringA& assetFile, const CStringA& backup, Failure& failure) {
    CStringA cause;
    if (SameLocation(folder, assetFile) || SameLocation(folder, backup))
        cause = "it would be the asset file or its backup";
    else if (FolderExists(folder))
        return true;
    else if (PathExists(folder))
        cause = "it exists and is not a folder";
    else if (CreateFolder(folder))
        return true;
    else
        cause = "it cannot be created";
    failure = Failure(FileRole::ReplacementFolder, cause);
    failure.At(folder);
    return false;
}

FolderSink::FolderSink(const CStringA& folder, bool overwrite) : m_folder(folder), m_overwrite(overwrite) {
    if (!EndsWithSeparator(m_folder)) m_folder += OSTRAK_PATH_SEPARATOR;
}

bool FolderSink::IsGuarded(const CStringA& path) const {
    for (const CStringA& guarded : m_guarded)
        if (SameLocation(path, guarded)) return true;
    return false;
}

ExportSink::Result FolderSink::WriteFile(const CStringA& fileName, FileContent& content, Failure& failure) {
    Result result = Place(fileName, content, failure);
    if (result == Written) m_written.push_back(fileName);
    if (result == Kept) m_kept.push_back(fileName);
    return result;
}

ExportSink::Result FolderSink::Place(const CStringA& fileName, FileContent& content, Failure& failure) {
    const FileRole role = ExportedFileRole(fileName);
    if (!IsPlainFileName(fileName) || fileName == "." || fileName == "..") {
        failure = Failure(role, "refused to write it: not a plain file name");
        failure.At("\"" + fileName + "\"");
        return Failed;
    }
    CStringA path = m_folder + fileName;
    CStringA cause;
    if (IsGuarded(path)) cause = "refused to write it: it is the asset file or its backup";
    else if (IsLink(path)) cause = "refused to write it: it is a link";
    else if (PathExists(path) && !m_overwrite) return Kept;
    else return WriteContent(path, role, content, failure);
    failure = Failure(role, cause);
    failure.At(path);
    return Failed;
}

ExportSink::Result FolderSink::WriteContent(const CStringA& path, FileRole role, FileContent& content,
                                             Failure& failure) {
    // The first piece is read before the file is made, so an asset file that
    // cannot be read leaves a file that is there as it was.
    const unsigned char* data;
    uint32_t size;
    if (!content.NextPiece(data, size, failure)) return Failed;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        failure = Failure(role, "cannot create the file");
        failure.At(path);
        return Failed;
    }
    try {
        if (WritePieces(file, content, data, size, failure)) return Written;
    } catch (CFileException* e) {
        e->Delete();
        failure = Failure(role, "the file could not be written");
        failure.At(path);
    }
    file.Abort();
    DeleteFileA(path);
    return Failed;
}
