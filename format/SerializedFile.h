#pragma once
// The layout of a serialized asset file of format version 9, read in place from
// an image of the file's first bytes: the whole file, or only its header and
// metadata while the objects stay on disk. Only what the rebuild needs is
// interpreted.
#include "ImageView.h"
#include "CString.h"

struct SerializedFileHeader {
    uint32_t metadataSize;
    uint32_t fileSize;
    uint32_t version;
    uint32_t dataOffset;
    uint8_t endianness;
    uint8_t reserved[3];
};

struct TypeTree {
    CStringA type;
    CStringA name;
    int32_t size;
    int32_t index;
    int32_t isArray;
    int32_t version;
    int32_t flags;
    uint32_t childCount;
};

struct ObjectInfo {
    int32_t pathId;
    uint32_t byteStart;
    uint32_t byteSize;
    int32_t typeId;
    int16_t classId;
    int16_t isDestroyed;
};

enum : uint32_t { kHeaderSize = 20, kObjectInfoSize = 20 };

class SerializedFile {
public:
    // The image of the whole file.
    explicit SerializedFile(ImageView image) : SerializedFile(image, image.Size()) {}
    // The image of the file's first bytes, at least up to its data area, of a
    // file of fileLength bytes.
    SerializedFile(ImageView image, uint64_t fileLength)
        : m_image(image), m_fileLength(fileLength), m_header(), m_tableOffset(0), m_objectCount(0) {}

    // Reads the header and finds the object table. False when the image is too
    // short or the metadata would carry a read outside it; the reason says which.
    bool Parse();
    const char* Error() const { return m_error; }

    const SerializedFileHeader& Header() const { return m_header; }
    uint32_t DataOffset() const { return m_header.dataOffset; }
    uint32_t TableOffset() const { return m_tableOffset; }
    uint32_t ObjectCount() const { return m_objectCount; }
    ImageView& Image() { return m_image; }
    const ImageView& Image() const { return m_image; }

    bool ReadNulString(uint64_t offset, CStringA& out) const;
    bool ReadSerializedFileHeader(SerializedFileHeader& header) const;
    bool LocateObjectTable();
    bool ReadTypeTreeNode(uint64_t& offset, TypeTree& node) const;
    ObjectInfo ReadObjectInfo(uint32_t index) const;
    uint64_t FileLength() const { return m_fileLength; }
    // Where the object's stored bytes begin in the file.
    uint64_t ObjectOffset(const ObjectInfo& info) const { return uint64_t(m_header.dataOffset) + info.byteStart; }
    // True when the object's stored bytes lie inside the file.
    bool ObjectInFile(const ObjectInfo& info) const;
    // For an image of the whole file: the object's stored bytes as a view of
    // their own; false when they do not lie inside the image.
    bool ObjectBytes(const ObjectInfo& info, ImageView& object) const;
    void SetObjectPlacement(uint32_t index, uint32_t byteStart, uint32_t byteSize);
    void SetFileSize(uint32_t size);

private:
    bool Fail(const char* reason) { m_error = reason; return false; }

    ImageView m_image;
    uint64_t m_fileLength;
    SerializedFileHeader m_header;
    uint32_t m_tableOffset;
    uint32_t m_objectCount;
    const char* m_error = "";
};
