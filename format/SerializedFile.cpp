/*
 * Walks the header and metadata of an asset file to find its object table, then reads and patches
 * table entries in place. Parse must succeed first: it fills the data offset, table offset and
 * object count that the other methods compute with. The header's numbers are big-endian, those of
 * the metadata little-endian. Type trees have no stored size, so they are read node by node merely
 * to get past them.
 */
#include "SerializedFile.h"

#include <cstring>

bool SerializedFile::ReadNulString(uint64_t offset, CStringA& out) const {
    uint64_t length;
    if (!m_image.FindNul(offset, length)) return false;
    out = CStringA(reinterpret_cast<const char*>(m_image.At(offset)), static_cast<int>(length));
    return true;
}

bool SerializedFile::ReadSerializedFileHeader(SerializedFileHeader& header) const {
    // This one check covers the reads below, whose results are therefore not looked at.
    if (!m_image.Contains(0, kHeaderSize)) return false;
    m_image.ReadU32BE(0, header.metadataSize);
    m_image.ReadU32BE(4, header.fileSize);
    m_image.ReadU32BE(8, header.version);
    m_image.ReadU32BE(12, header.dataOffset);
    header.endianness = *m_image.At(16);
    std::memcpy(header.reserved, m_image.At(17), 3);
    return true;
}

// Reads one node and moves offset past it.
bool SerializedFile::ReadTypeTreeNode(uint64_t& offset, TypeTree& node) const {
    if (!ReadNulString(offset, node.type)) return false;
    offset += node.type.GetLength() + 1;
    if (!ReadNulString(offset, node.name)) return false;
    offset += node.name.GetLength() + 1;
    // Six 32-bit fields follow the two strings.
    if (!m_image.Contains(offset, 24)) return false;
    m_image.ReadI32LE(offset, node.size);
    m_image.ReadI32LE(offset + 4, node.index);
    m_image.ReadI32LE(offset + 8, node.isArray);
    m_image.ReadI32LE(offset + 12, node.version);
    m_image.ReadI32LE(offset + 16, node.flags);
    m_image.ReadU32LE(offset + 20, node.childCount);
    offset += 24;
    return true;
}

bool SerializedFile::LocateObjectTable() {
    uint64_t offset = kHeaderSize;
    uint64_t length;
    if (!m_image.FindNul(offset, length)) return Fail("engine version runs past the end of the file");
    offset += length + 1 + 4;  // the string, its zero byte, the platform
    uint32_t typeCount;
    if (!m_image.ReadU32LE(offset, typeCount)) return Fail("type count runs past the end of the file");
    offset += 4;
    for (uint32_t t = 0; t < typeCount; ++t) {
        // Skipped unchecked, because the next node's read fails if this went past the end.
        offset += 4;  // class id
        // A tree ends once it has read one node more than all child counts announce.
        uint64_t total = 0, read = 0;
        // A root announcing 2 childless children gives total 2 and read 1, then read 2, then read
        // 3, which ends the loop after three nodes.
        do {
            TypeTree node;
            if (!ReadTypeTreeNode(offset, node)) return Fail("type tree runs past the end of the file");
            total += node.childCount;
            ++read;
        } while (read <= total);
    }
    offset += 4;  // reserved
    uint32_t objectCount;
    if (!m_image.ReadU32LE(offset, objectCount)) return Fail("object count runs past the end of the file");
    offset += 4;
    uint64_t tableEnd = offset + uint64_t(objectCount) * kObjectInfoSize;
    // Comparing in 64 bits keeps a huge object count from wrapping. It also proves that the offset
    // fits the 32-bit field it is stored in.
    if (tableEnd > m_header.dataOffset) return Fail("object table does not end before the data area");
    m_tableOffset = static_cast<uint32_t>(offset);
    m_objectCount = objectCount;
    return true;
}

bool SerializedFile::Parse() {
    if (!ReadSerializedFileHeader(m_header)) return Fail("file is shorter than its 20-byte header");
    if (m_header.dataOffset > m_fileLength) return Fail("data offset lies past the end of the file");
    return LocateObjectTable();
}

// The index must be below ObjectCount; the reads are not checked here, as LocateObjectTable has
// already bounded the table by the data offset.
ObjectInfo SerializedFile::ReadObjectInfo(uint32_t index) const {
    uint64_t at = m_tableOffset + uint64_t(index) * kObjectInfoSize;
    ObjectInfo info;
    m_image.ReadI32LE(at, info.pathId);
    m_image.ReadU32LE(at + 4, info.byteStart);
    m_image.ReadU32LE(at + 8, info.byteSize);
    m_image.ReadI32LE(at + 12, info.typeId);
    m_image.ReadI16LE(at + 16, info.classId);
    m_image.ReadI16LE(at + 18, info.isDestroyed);
    return info;
}

bool SerializedFile::ObjectInFile(const ObjectInfo& info) const {
    const uint64_t start = ObjectOffset(info);
    // The start is tested first so that the subtraction cannot go below zero. An empty object
    // exactly at the file's end still passes.
    return start <= m_fileLength && info.byteSize <= m_fileLength - start;
}

bool SerializedFile::ObjectBytes(const ObjectInfo& info, ImageView& object) const {
    return m_image.Part(ObjectOffset(info), info.byteSize, object);
}

// Changes only the entry's place and size in the image; moving the object's bytes is left to the
// caller.
void SerializedFile::SetObjectPlacement(uint32_t index, uint32_t byteStart, uint32_t byteSize) {
    uint64_t at = m_tableOffset + uint64_t(index) * kObjectInfoSize;
    m_image.WriteU32LE(at + 4, byteStart);
    m_image.WriteU32LE(at + 8, byteSize);
}

// Written big-endian like the rest of the header. The copy that Header returns keeps the size read
// by Parse.
void SerializedFile::SetFileSize(uint32_t size) { m_image.WriteU32BE(4, size); }
