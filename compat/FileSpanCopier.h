#pragma once
// Copies spans of one file into another without looking at the bytes: a
// UnityFS bundle's blocks, written to a scratch file first, into the bundle.
#include "CFile.h"
#include "CString.h"

#include <vector>

class FileSpanCopier {
public:
    // Copies length bytes from offset in `from` to the current position of
    // `to`, which moves past them. Between two files on disk on Linux the
    // system copies them itself (copy_file_range); otherwise, and wherever
    // that cannot go on, they pass through one buffer in large reads and
    // writes. False, with the cause, when `from` cannot be read or ends
    // early; a failed write raises `to`'s CFileException*, as Write does.
    bool Copy(CFile& from, ULONGLONG offset, ULONGLONG length, CFile& to, CStringA& readCause);
    // Gives the buffer's memory back.
    void Release() { std::vector<unsigned char>().swap(m_buffer); }

private:
    // Copies what the system can, advancing offset and shrinking length.
    static void CopyInSystem(CFile& from, ULONGLONG& offset, ULONGLONG& length, CFile& to);
    bool CopyThroughBuffer(CFile& from, ULONGLONG offset, ULONGLONG length, CFile& to, CStringA& readCause);

    std::vector<unsigned char> m_buffer;
};
