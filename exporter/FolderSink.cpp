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

ExportSink::Result FolderSink::WriteFile(const CStringA& fileName, const Bytes& bytes, CStringA& error) {
    if (!IsPlainFileName(fileName) || fileName == "." || fileName == "..") {
        error = "refused to write \"" + fileName + "\": not a plain file name";
        return Failed;
    }
    CStringA path = m_folder + fileName;
    if (IsGuarded(path)) {
        error = "refused to write " + path + ": it is the asset file or its backup";
        return Failed;
    }
    if (IsLink(path)) {
        error = "refused to write " + path + ": it is a link";
        return Failed;
    }
    if (PathExists(path) && !m_overwrite) return Kept;

    CStringA cause;
    if (WriteWholeFile(path, bytes, cause)) return Written;
    error = path + ": " + cause;
    return Failed;
}
