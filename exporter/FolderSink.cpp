#include "FolderSink.h"

#include "FileApi.h"
#include "FileSystem.h"
#include "ReplacementName.h"
#include "WholeFile.h"

namespace {
bool EndsWithSeparator(const CStringA& path) {
    if (path.IsEmpty()) return false;
    char last = path[path.GetLength() - 1];
    return last == OSTRAK_PATH_SEPARATOR[0] || last == '/';
}

}  // namespace

FolderSink::FolderSink(const CStringA& folder, bool overwrite) : m_folder(folder), m_overwrite(overwrite) {
    if (!EndsWithSeparator(m_folder)) m_folder += OSTRAK_PATH_SEPARATOR;
}

bool FolderSink::IsGuarded(const CStringA& path) const {
    for (const CStringA& guarded : m_guarded)
        if (SameLocation(path, guarded)) return true;
    return false;
}

ExportSink::Result FolderSink::WriteFile(const CStringA& fileName, const Bytes& bytes, Failure& failure) {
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
    else if (WriteWholeFile(path, bytes, cause)) return Written;
    failure = Failure(role, cause);
    failure.At(path);
    return Failed;
}
