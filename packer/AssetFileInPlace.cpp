/*
 * Tells a missing file from an unreadable one, and keeps a failed read's text for after the parse.
 */
#include "AssetFileInPlace.h"

InPlace OpenAssetFileInPlace(const char* path, CFile& file, CStringA& cause) {
    CFileException error;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) return InPlace::Opened;
    // The cause stays untouched here; SameContent then supplies its own.
    if (error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath)
        return InPlace::Missing;
    cause = CStringA("it could not be opened: ") + FileErrorText(error);
    return InPlace::Unreadable;
}

UINT ReadWatchedFile::Read(void* buffer, UINT count) {
    try {
        return CFile::Read(buffer, count);
    } catch (CFileException* e) {
        m_readError = CStringA("it could not be read: ") + FileErrorText(*e);
        // The catcher further up still has to Delete it.
        throw;
    }
}
