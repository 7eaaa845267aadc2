/*
 * Recognises a serialized file by the sizes in its header, and lets an inner file be read as a
 * file of its own. BundleEntryFile keeps its own position, counted from the entry's first byte,
 * and moves the body to the matching place before each read, so several of them can take turns on
 * one body.
 */
#include "BundleEntryFile.h"

#include "FileReadAt.h"
#include "ImageView.h"

#include <algorithm>

bool IsSerializedEntry(CFile& body, const BundleEntry& entry) {
    // Long enough for the 64-bit header, whose last field read here ends at byte 40.
    unsigned char head[48];
    CStringA ignored;
    if (entry.size < 20 || !ReadFileAt(body, entry.offset, uint32_t(std::min<uint64_t>(entry.size, sizeof head)), head,
                                       ignored))
        return false;
    ImageView view(head, std::min<uint64_t>(entry.size, sizeof head));
    uint32_t metadataSize = 0, fileSize32 = 0, version = 0, dataOffset32 = 0;
    view.ReadU32BE(0, metadataSize);
    view.ReadU32BE(4, fileSize32);
    view.ReadU32BE(8, version);
    view.ReadU32BE(12, dataOffset32);
    uint64_t fileSize = fileSize32, dataOffset = dataOffset32;
    // From format 22 the sizes are 64-bit, after a header of zeros but the format.
    if (version >= 22 && !(view.ReadU32BE(20, metadataSize) && view.ReadU64BE(24, fileSize) &&
                           view.ReadU64BE(32, dataOffset)))
        return false;
    // The recorded file size must equal the entry's, which other data is unlikely to meet by
    // chance.
    return version >= 9 && version <= 22 && fileSize == entry.size && dataOffset <= fileSize && metadataSize <= fileSize;
}

UINT BundleEntryFile::Read(void* buffer, UINT count) {
    // Seek allows a position past the end; without this test the subtraction below would wrap.
    if (m_position >= m_entry.size) return 0;
    UINT n = static_cast<UINT>(std::min<uint64_t>(count, m_entry.size - m_position));
    m_body.Seek(LONGLONG(m_entry.offset + m_position), CFile::begin);
    UINT got = m_body.Read(buffer, n);
    m_position += got;
    return got;
}

void BundleEntryFile::Write(const void*, UINT) { throw new CFileException(CFileException::accessDenied); }

ULONGLONG BundleEntryFile::Seek(LONGLONG offset, UINT from) {
    LONGLONG base = from == current ? LONGLONG(m_position) : from == end ? LONGLONG(m_entry.size) : 0;
    if (base + offset < 0) throw new CFileException(CFileException::badSeek);
    m_position = uint64_t(base + offset);
    return m_position;
}
