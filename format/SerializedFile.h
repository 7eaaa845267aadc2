#pragma once
// The layout of a serialized asset file of format 9 or 14 to 22, read in place
// from an image of the file's first bytes: the whole file, or only its header
// and metadata while the objects stay on disk. What sets the formats apart is
// their description (SerializedFormat); only what the tools need is kept.
#include "ImageView.h"
#include "CString.h"
#include "EngineLayouts.h"
#include "TextureLayouts.h"
#include "SerializedFormat.h"

#include <vector>

struct SerializedFileHeader {
    uint32_t metadataSize;
    uint64_t fileSize;
    uint32_t version;
    uint64_t dataOffset;
    uint8_t endianness;
    uint8_t reserved[3];
};

// One node of a format-9 type tree as stored, its names inline.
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

// One entry of the type list of a format-14-and-later file.
struct SerializedType {
    int32_t classId = 0;
    int16_t scriptTypeIndex = -1;
    uint64_t treeOffset = 0;  // the blob's first byte in the file; 0 where no tree is stored
    uint64_t treeSize = 0;
    // Of a type serialized by reference (the file's second list, format 20
    // on): the names a registry's object gives to say which one lays it out.
    CStringA className, nameSpace, assembly;
};

// One entry of the script type list: the file (0 this one, else an external's
// index + 1) and the path id of the MonoScript.
struct ScriptTypeReference {
    int32_t fileIndex = 0;
    int64_t localId = 0;
};

struct ObjectInfo {
    int64_t pathId;
    uint64_t byteStart;
    uint32_t byteSize;
    int32_t typeId;   // the class id from format 17, where the entry names a type by index
    int16_t classId;
    int16_t isDestroyed;  // format 9; the script type index in formats 14 to 16
    int32_t typeIndex = -1;        // into the type list from format 16; -1 before
    int16_t scriptTypeIndex = -1;  // -1 for no script
};

enum : uint32_t { kHeaderSize = 20, kWideHeaderSize = 48, kObjectInfoSize = 20 };

class SerializedFile {
public:
    // The image of the whole file.
    explicit SerializedFile(ImageView image) : SerializedFile(image, image.Size()) {}
    // The image of the file's first bytes, at least up to its data area, of a
    // file of fileLength bytes.
    SerializedFile(ImageView image, uint64_t fileLength)
        : m_image(image), m_fileLength(fileLength), m_header(), m_tableOffset(0), m_objectCount(0) {}

    // Reads the header and the metadata up to the object table, or for the later
    // formats the whole metadata. False when the image is too short or the
    // metadata would carry a read outside it; the reason names the field.
    bool Parse();
    const char* Error() const { return m_error; }

    const SerializedFileHeader& Header() const { return m_header; }
    const SerializedFormat& Format() const { return *m_format; }
    bool BigEndian() const { return m_header.endianness != 0; }
    // Whether the objects' fields are stored big-end first: in a later format
    // whose metadata says so. Format 9's objects are read little-endian, as
    // every engine of it wrote them.
    bool ObjectsBigEndian() const { return m_format && m_format->treeForm != TreeForm::NamedNodes && BigEndian(); }
    // A view of some of this file's object bytes, read in its objects' order.
    ImageView ObjectView(unsigned char* bytes, uint64_t size) const {
        return ImageView(bytes, size).InOrder(ObjectsBigEndian());
    }
    const CStringA& EngineVersion() const { return m_engineVersion; }
    // Where the engine that wrote the file puts the fields of its classes.
    // Worked out once by Parse: the export and the rebuild ask per object.
    const EngineLayout& Layout() const {
        return m_layout ? *m_layout : LayoutOfEngine(m_header.version, m_engineVersion);
    }
    const TextureLayout& TextureFields() const {
        return m_textureLayout ? *m_textureLayout : TextureLayoutOfEngine(m_header.version, m_engineVersion);
    }
    uint32_t DataOffset() const { return uint32_t(m_header.dataOffset); }
    uint32_t TableOffset() const { return m_tableOffset; }
    // From one entry of the object table to the next.
    uint32_t EntryStride() const { return m_entryStride; }
    // The first byte after the object table.
    uint64_t TableEnd() const { return m_tableOffset + uint64_t(m_objectCount) * m_entryStride; }
    uint32_t ObjectCount() const { return m_objectCount; }
    ImageView& Image() { return m_image; }
    const ImageView& Image() const { return m_image; }

    // Of the later formats: the type list, the script types and the externals'
    // paths as the metadata has them.
    const std::vector<SerializedType>& Types() const { return m_types; }
    // The types of fields serialized by reference, each with its names.
    const std::vector<SerializedType>& ReferenceTypes() const { return m_referenceTypes; }
    const std::vector<ScriptTypeReference>& ScriptTypes() const { return m_scriptTypes; }
    const std::vector<CStringA>& ExternalPaths() const { return m_externalPaths; }
    bool TypeTreesStored() const { return m_treesStored; }

    bool ReadNulString(uint64_t offset, CStringA& out) const;
    bool ReadSerializedFileHeader(SerializedFileHeader& header) const;
    bool ReadTypeTreeNode(uint64_t& offset, TypeTree& node) const;
    ObjectInfo ReadObjectInfo(uint32_t index) const;
    uint64_t FileLength() const { return m_fileLength; }
    // Where the object's stored bytes begin in the file.
    uint64_t ObjectOffset(const ObjectInfo& info) const { return m_header.dataOffset + info.byteStart; }
    // True when the object's stored bytes lie inside the file.
    bool ObjectInFile(const ObjectInfo& info) const;
    // For an image of the whole file: the object's stored bytes as a view of
    // their own; false when they do not lie inside the image.
    bool ObjectBytes(const ObjectInfo& info, ImageView& object) const;
    void SetObjectPlacement(uint32_t index, uint64_t byteStart, uint32_t byteSize);
    void SetFileSize(uint64_t size);
    // Where the header's metadata size and file size lie: the fields a
    // rebuild may change in front of the table.
    uint32_t HeaderSizeFieldsEnd() const { return m_format && m_format->wideHeader ? 32 : 8; }
    uint32_t HeaderSizeFieldsStart() const { return m_format && m_format->wideHeader ? 20 : 0; }

private:
    friend class LaterMetadataReader;
    bool Fail(const char* reason) { m_error = reason; return false; }
    bool Fail(const CStringA& reason) { m_error = reason; return false; }
    bool LocateObjectTable();
    bool ParseMetadata();
    bool ReadWideHeader(SerializedFileHeader& header) const;
    uint64_t EntryAt(uint32_t index) const { return m_tableOffset + uint64_t(index) * m_entryStride; }

    ImageView m_image;
    uint64_t m_fileLength;
    SerializedFileHeader m_header;
    const SerializedFormat* m_format = nullptr;
    uint32_t m_tableOffset;
    uint32_t m_objectCount;
    uint32_t m_entryStride = kObjectInfoSize;
    CStringA m_engineVersion;
    const EngineLayout* m_layout = nullptr;
    const TextureLayout* m_textureLayout = nullptr;
    bool m_treesStored = true;
    std::vector<SerializedType> m_types;
    std::vector<SerializedType> m_referenceTypes;
    std::vector<ScriptTypeReference> m_scriptTypes;
    std::vector<CStringA> m_externalPaths;
    CStringA m_error;
};
