#include "CFile.h"

CStringA CauseText(int cause) {
    switch (cause) {
    case CFileException::fileNotFound: return "the file was not found";
    case CFileException::badPath: return "the path is not valid";
    case CFileException::tooManyOpenFiles: return "too many files are open";
    case CFileException::accessDenied: return "access is denied";
    case CFileException::invalidFile: return "the file is not open";
    case CFileException::directoryFull: return "the folder is full";
    case CFileException::badSeek: return "the file position could not be set";
    case CFileException::hardIO: return "the device failed";
    case CFileException::sharingViolation: return "another program holds the file";
    case CFileException::lockViolation: return "part of the file is locked";
    case CFileException::diskFull: return "the disk is full";
    case CFileException::endOfFile: return "the file ended early";
    // Reached by none, genericException, removeCurrentDir and numbers outside the enum, so the
    // caller gets a sentence for any int.
    default: break;
    }
    return "the file could not be read or written";
}

namespace {
OpenFault g_openFault = nullptr;
}  // namespace

void SetOpenFaultForTests(OpenFault fault) { g_openFault = fault; }

bool OpenFaults(const char* fileName, UINT openFlags, CFileException* error) {
    if (!g_openFault) return false;
    CFileException fault;
    if (!g_openFault(fileName, openFlags, fault)) return false;
    if (error) *error = fault;
    return true;
}
