/*
 * Serves reads for two test files from memory. WatchedFile checks for its bad byte before it
 * passes the read to its base class, so a failed read leaves the counters unchanged. FarFile fills
 * the buffer with zeros, lays the overlapping parts of its two stored ends over them, and then
 * advances its position.
 */
#include "AssetFileDoubles.h"

#include <cstring>

UINT WatchedFile::Read(void* buffer, UINT count) {
    // From position 10, a read of 5 bytes fails for bad byte 14 but not for 15. Comparing the
    // difference avoids a sum that could overflow.
    if (Position() <= badByte && badByte - Position() < count) throw new CFileException(CFileException::hardIO);
    const UINT n = MemoryAssetFile::Read(buffer, count);
    bytesRead += n;
    if (n > largestRead) largestRead = n;
    return n;
}

namespace {
// Copies the part of bytes, which lie at offset in the file, that falls into
// the count bytes read from position.
void CopyOverlap(const Bytes& bytes, uint64_t offset, uint64_t position, UINT count, unsigned char* out) {
    const uint64_t begin = position > offset ? position : offset;
    const uint64_t endOfBytes = offset + bytes.size(), endOfRead = position + count;
    const uint64_t end = endOfBytes < endOfRead ? endOfBytes : endOfRead;
    // Without an overlap begin is not below end, and the unsigned difference would wrap to a huge
    // length.
    if (begin < end) std::memcpy(out + (begin - position), bytes.data() + (begin - offset), size_t(end - begin));
}
}  // namespace

UINT FarFile::Read(void* buffer, UINT count) {
    const uint64_t left = m_position < m_length ? m_length - m_position : 0;
    const UINT n = static_cast<UINT>(count < left ? count : left);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::memset(out, 0, n);
    CopyOverlap(m_front, 0, m_position, n, out);
    CopyOverlap(m_back, m_backOffset, m_position, n, out);
    m_position += n;
    return n;
}

ULONGLONG FarFile::Seek(LONGLONG offset, UINT from) {
    const LONGLONG base = from == current ? LONGLONG(m_position) : from == end ? LONGLONG(m_length) : 0;
    if (base + offset < 0) throw new CFileException(CFileException::badSeek);
    m_position = static_cast<uint64_t>(base + offset);
    return m_position;
}
