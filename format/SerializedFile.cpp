/*
 * Reads a serialized file's header and metadata in place, finds its object table, and then reads
 * or patches single table entries in the same image. Parse has to succeed before the object
 * methods are called, because they use the format description, data offset and table position it
 * leaves in the members. It walks the metadata here for formats whose trees name their nodes
 * inline and hands the others to LaterMetadataReader. Objects are placed relative to the data
 * offset, so their bounds checks start from it.
 */
#include "SerializedFile.h"

#include "ByteOrder.h"
#include "LaterMetadataReader.h"

#include <cstring>

bool SerializedFile::ReadNulString(uint64_t offset, CStringA& out) const {
    uint64_t length;
    if (!m_image.FindNul(offset, length)) return false;
    out = CStringA(reinterpret_cast<const char*>(m_image.At(offset)), static_cast<int>(length));
    return true;
}

// The format is at byte 8 of either header: the 20-byte one keeps its sizes in
// front of it, the 48-byte one of format 22 after it.
bool SerializedFile::ReadSerializedFileHeader(SerializedFileHeader& header) const {
    // This one check covers all the reads below, so their results are not tested.
    if (!m_image.Contains(0, kHeaderSize)) return false;
    uint32_t fileSize, dataOffset;
    m_image.ReadU32BE(0, header.metadataSize);
    m_image.ReadU32BE(4, fileSize);
    m_image.ReadU32BE(8, header.version);
    m_image.ReadU32BE(12, dataOffset);
    header.fileSize = fileSize;
    header.dataOffset = dataOffset;
    header.endianness = *m_image.At(16);
    std::memcpy(header.reserved, m_image.At(17), 3);
    const SerializedFormat* format = FindSerializedFormat(header.version);
    // An unknown version still counts as a header read, so that Parse can name the number in its
    // reason.
    return !format || !format->wideHeader || ReadWideHeader(header);
}

// Replaces the sizes and data offset taken from the first 20 bytes; the version and endianness
// read there stay.
bool SerializedFile::ReadWideHeader(SerializedFileHeader& header) const {
    if (!m_image.Contains(0, kWideHeaderSize)) return false;
    m_image.ReadU32BE(20, header.metadataSize);
    byteorder::Read(m_image, 24, true, header.fileSize);
    byteorder::Read(m_image, 32, true, header.dataOffset);
    return true;
}

// Reads one node and moves offset past it.
bool SerializedFile::ReadTypeTreeNode(uint64_t& offset, TypeTree& node) const {
    if (!ReadNulString(offset, node.type)) return false;
    offset += node.type.GetLength() + 1;
    if (!ReadNulString(offset, node.name)) return false;
    offset += node.name.GetLength() + 1;
    // Six fields of 4 bytes, checked together.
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

// Format 9: the engine version, the platform, the trees with their names
// inline, and the table; what follows the table is read where it is needed.
bool SerializedFile::LocateObjectTable() {
    uint64_t offset = kHeaderSize;
    uint64_t length;
    if (!m_image.FindNul(offset, length)) return Fail("engine version runs past the end of the file");
    ReadNulString(offset, m_engineVersion);
    offset += length + 1 + 4;  // the string, its zero byte, the platform
    uint32_t typeCount;
    if (!m_image.ReadU32LE(offset, typeCount)) return Fail("type count runs past the end of the file");
    offset += 4;
    // A huge count cannot loop for long: each type reads at least one node of 26 bytes or more, so
    // the image runs out and the read fails.
    for (uint32_t t = 0; t < typeCount; ++t) {
        offset += 4;  // class id
        // A tree ends once it has read one node more than all child counts announce.
        uint64_t total = 0, read = 0;
        // A root with two leaves announces 2 children in all, so the loop stops after the third
        // node; a root without children stops after the first.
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
    // Computed in 64 bits, since a large count times 20 would wrap in 32 and pass the check below.
    uint64_t tableEnd = offset + uint64_t(objectCount) * kObjectInfoSize;
    if (tableEnd > m_header.dataOffset) return Fail("object table does not end before the data area");
    m_tableOffset = static_cast<uint32_t>(offset);
    m_objectCount = objectCount;
    return true;
}

bool SerializedFile::Parse() {
    if (!ReadSerializedFileHeader(m_header)) {
        // The first 20 bytes are there, so only the wide header can have failed.
        if (m_image.Contains(0, kHeaderSize)) return Fail("file is shorter than the 48-byte header of its format 22");
        return Fail("file is shorter than its 20-byte header");
    }
    // Comes before the table is located, which is bounded by the data offset alone.
    if (m_header.dataOffset > m_fileLength) return Fail("data offset lies past the end of the file");
    m_format = FindSerializedFormat(m_header.version);
    if (!m_format) {
        CStringA reason;
        reason.Format("format version %u is not one we read: we read formats %s", static_cast<unsigned>(m_header.version),
                      SerializedFormatsRead());
        return Fail(reason);
    }
    if (m_format->treeForm == TreeForm::NamedNodes) return LocateObjectTable();
    return LaterMetadataReader(*this).Read();
}

// The index must be below ObjectCount(): nothing here checks it, nor whether the reads succeed.
ObjectInfo SerializedFile::ReadObjectInfo(uint32_t index) const {
    uint64_t at = EntryAt(index);
    ObjectInfo info;
    info.typeIndex = -1;
    info.scriptTypeIndex = -1;
    if (m_format->treeForm == TreeForm::NamedNodes) {
        // Read at their stored 32-bit width, then widened into the 64-bit fields.
        int32_t pathId = 0;
        uint32_t byteStart = 0;
        m_image.ReadI32LE(at, pathId);
        m_image.ReadU32LE(at + 4, byteStart);
        info.pathId = pathId;
        info.byteStart = byteStart;
        m_image.ReadU32LE(at + 8, info.byteSize);
        m_image.ReadI32LE(at + 12, info.typeId);
        m_image.ReadI16LE(at + 16, info.classId);
        m_image.ReadI16LE(at + 18, info.isDestroyed);
        return info;
    }
    return LaterMetadataReader::ReadEntry(*this, at);
}

bool SerializedFile::ObjectInFile(const ObjectInfo& info) const {
    // The first comparison catches a sum that wrapped, the second keeps the subtraction from going
    // below zero. With a length of 1000, an object at 900 may have 100 bytes but not 101.
    const uint64_t start = ObjectOffset(info);
    return start >= m_header.dataOffset && start <= m_fileLength && info.byteSize <= m_fileLength - start;
}

bool SerializedFile::ObjectBytes(const ObjectInfo& info, ImageView& object) const {
    if (ObjectOffset(info) < m_header.dataOffset) return false;
    if (!m_image.Part(ObjectOffset(info), info.byteSize, object)) return false;
    // Later reads of the object's fields, such as string lengths, follow the order set on the
    // view.
    object = object.InOrder(ObjectsBigEndian());
    return true;
}

// Changes only the entry in the image; an ObjectInfo read earlier keeps its old values. byteStart
// counts from the data offset, not from the file's start.
void SerializedFile::SetObjectPlacement(uint32_t index, uint64_t byteStart, uint32_t byteSize) {
    const uint64_t at = EntryAt(index);
    const bool big = m_format->treeForm != TreeForm::NamedNodes && BigEndian();
    byteorder::WriteUnsigned(m_image, at + m_format->StartOffsetInEntry(), m_format->StartWidth(), big, byteStart);
    byteorder::WriteUnsigned(m_image, at + m_format->SizeOffsetInEntry(), 4, big, byteSize);
}

// The header's sizes are big-endian whatever the endianness byte says. m_fileLength stays as it
// was, so ObjectInFile goes on judging by the old length.
void SerializedFile::SetFileSize(uint64_t size) {
    m_header.fileSize = size;
    if (m_format->wideHeader) byteorder::WriteUnsigned(m_image, 24, 8, true, size);
    else m_image.WriteU32BE(4, static_cast<uint32_t>(size));
}
