/*
 * Keeps files as byte arrays in a map and serves look-ups, reads and writes from them. Open points
 * the file object at one map entry; Read, Write, Seek and GetLength reach the bytes through
 * Opened(), which throws when no file is open. The bytes belong to the folder, so they outlast the
 * file object, and an entry must not be erased while a file is open on it.
 */
#include "MemoryFiles.h"

#include <cstring>

bool MemoryFolder::FolderExists(const char* path) const {
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folders.count(folder) != 0;
}

BOOL MemoryFile::Open(const char* fileName, UINT openFlags, CFileException* error) {
    Abort();
    auto it = m_folder.files.find(fileName);
    if (openFlags & modeCreate) {
        // emplace leaves an existing entry as it is, so the clear below is what empties an old
        // file.
        it = m_folder.files.emplace(fileName, Bytes()).first;
        if (!(openFlags & modeNoTruncate)) it->second.clear();
    } else if (it == m_folder.files.end()) {
        if (error) *error = CFileException(CFileException::fileNotFound);
        return FALSE;
    }
    m_bytes = &it->second;
    m_writable = (openFlags & (modeWrite | modeReadWrite)) != 0;
    m_position = 0;
    return TRUE;
}

Bytes& MemoryFile::Opened() const {
    if (!m_bytes) throw new CFileException(CFileException::invalidFile);
    return *m_bytes;
}

UINT MemoryFile::Read(void* buffer, UINT count) {
    Bytes& bytes = Opened();
    // Seek may stand past the end; nothing is left then, and Read returns 0.
    uint64_t left = m_position < bytes.size() ? bytes.size() - m_position : 0;
    UINT n = static_cast<UINT>(count < left ? count : left);
    if (n > 0) std::memcpy(buffer, bytes.data() + m_position, n);
    m_position += n;
    return n;
}

void MemoryFile::Write(const void* buffer, UINT count) {
    Bytes& bytes = Opened();
    if (!m_writable) throw new CFileException(CFileException::accessDenied);
    if (count == 0) return;
    // Writing past the end grows the file: 4 bytes, position 6 and count 2 make 8.
    if (bytes.size() < m_position + count) bytes.resize(static_cast<size_t>(m_position + count));
    std::memcpy(bytes.data() + m_position, buffer, count);
    m_position += count;
}

ULONGLONG MemoryFile::Seek(LONGLONG offset, UINT from) {
    Bytes& bytes = Opened();
    LONGLONG base = from == current ? LONGLONG(m_position) : from == end ? LONGLONG(bytes.size()) : 0;
    if (base + offset < 0) throw new CFileException(CFileException::badSeek);
    m_position = static_cast<uint64_t>(base + offset);
    return m_position;
}

ULONGLONG MemoryFile::GetLength() const { return Opened().size(); }
