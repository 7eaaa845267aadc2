#include "FileContent.h"

#include "FileReadAt.h"
#include "ObjectFields.h"

namespace {
// At most this much of the asset file is read at once. A multiple of 12, so
// that every piece of pixels but the last holds whole groups of 3 and of 4
// bytes, as the reorder takes them.
const uint32_t kPieceSize = 12u * 64u * 1024u;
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

uint64_t FileContent::Length() const {
    uint64_t length = 0;
    for (const Stretch& stretch : m_stretches) length += stretch.length;
    return length;
}

bool FileContent::NextPiece(const unsigned char*& data, uint32_t& size, Failure& failure) {
    data = nullptr;
    size = 0;
    if (m_next == m_stretches.size()) return true;
    const Stretch& stretch = m_stretches[m_next];
    const uint32_t left = stretch.length - m_handedOut;
    if (!stretch.given.empty()) {
        data = stretch.given.data() + m_handedOut;
        size = left;
    } else {
        size = left < kPieceSize ? left : kPieceSize;
        if (!ReadPiece(stretch, size, failure)) return false;
        data = m_piece.data();
    }
    m_handedOut += size;
    if (m_handedOut == stretch.length) {
        ++m_next;
        m_handedOut = 0;
    }
    return true;
}

bool FileContent::ReadPiece(const Stretch& stretch, uint32_t size, Failure& failure) {
    if (m_piece.size() < size) m_piece.resize(size);
    CStringA cause;
    if (!ReadFileAt(*m_assetFile, stretch.offset + m_handedOut, size, m_piece.data(), cause)) {
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    // The repacker reorders the pixels of some formats; doing the same here undoes it.
    if (stretch.pixels) ReorderPixels(stretch.textureFormat, m_piece.data(), size);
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
