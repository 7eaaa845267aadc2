#include "FileContent.h"

#include "FileReadAt.h"
#include "ObjectFields.h"

namespace {
// At most this much of the asset file is read at once. A multiple of 12, so
// that every part of a texture's pixels but the last holds whole groups of 3
// and of 4 bytes, as the reorder takes them.
const uint32_t kPartSize = 12u * 64u * 1024u;
}  // namespace

FileContent::FileContent(const Bytes& given) { AddGiven(given.data(), given.size()); }

// Empty stretches are left out, so that only the end gives an empty piece.
void FileContent::AddGiven(const unsigned char* bytes, size_t length) {
    if (length == 0) return;
    Stretch stretch;
    stretch.given.assign(bytes, bytes + length);
    stretch.length = static_cast<uint32_t>(length);
    m_stretches.push_back(stretch);
}

void FileContent::AddStored(uint64_t offset, uint32_t length) {
    if (length == 0) return;
    Stretch stretch;
    stretch.offset = offset;
    stretch.length = length;
    m_stretches.push_back(stretch);
}

void FileContent::AddPixels(uint64_t offset, uint32_t length, int32_t textureFormat) {
    AddStored(offset, length);
    if (length == 0) return;
    m_stretches.back().pixels = true;
    m_stretches.back().textureFormat = textureFormat;
}

// A piece is the given stretches up to the next stretch of the asset file and
// the next part of that stretch: so the first piece of a file holds its first
// read of the asset file, and every piece at most one read.
bool FileContent::NextPiece(const unsigned char*& data, uint32_t& size, Failure& failure) {
    m_piece.clear();
    for (; m_next < m_stretches.size() && !m_stretches[m_next].given.empty(); ++m_next)
        m_piece.insert(m_piece.end(), m_stretches[m_next].given.begin(), m_stretches[m_next].given.end());
    if (m_next < m_stretches.size() && !ReadPart(m_stretches[m_next], failure)) return false;
    data = m_piece.data();
    size = static_cast<uint32_t>(m_piece.size());
    return true;
}

// Parts of a stretch begin at multiples of kPartSize from its start.
bool FileContent::ReadPart(const Stretch& stretch, Failure& failure) {
    const uint32_t left = stretch.length - m_partsRead;
    const uint32_t size = left < kPartSize ? left : kPartSize;
    const size_t at = m_piece.size();
    m_piece.resize(at + size);
    CStringA cause;
    if (!ReadFileAt(*m_assetFile, stretch.offset + m_partsRead, size, m_piece.data() + at, cause)) {
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    // The repacker reorders the pixels of some formats; doing the same here undoes it.
    if (stretch.pixels) ReorderPixels(stretch.textureFormat, m_piece.data() + at, size);
    m_partsRead += size;
    if (m_partsRead == stretch.length) {
        ++m_next;
        m_partsRead = 0;
    }
    return true;
}

bool FileContent::ReadRest(Bytes& bytes, Failure& failure) {
    for (;;) {
        const unsigned char* data;
        uint32_t size;
        if (!NextPiece(data, size, failure)) return false;
        if (size == 0) return true;
        bytes.insert(bytes.end(), data, data + size);
    }
}
