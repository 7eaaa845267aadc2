/*
 * Serves reads and seeks from a byte array through one shared position, and refuses writes.
 */
#include "MemoryAssetFile.h"

#include <cstring>

UINT MemoryAssetFile::Read(void* buffer, UINT count) {
    // Seek may leave the position past the end; the test keeps the subtraction from wrapping, so
    // such a read returns 0.
    const uint64_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
    const UINT n = static_cast<UINT>(count < left ? count : left);
    if (n > 0) std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

void MemoryAssetFile::Write(const void*, UINT) { throw new CFileException(CFileException::accessDenied); }

ULONGLONG MemoryAssetFile::Seek(LONGLONG offset, UINT from) {
    const LONGLONG base = from == current ? LONGLONG(m_position) : from == end ? LONGLONG(m_bytes.size()) : 0;
    if (base + offset < 0) throw new CFileException(CFileException::badSeek);
    m_position = static_cast<uint64_t>(base + offset);
    return m_position;
}
