/*
 * Walks a serialized file's metadata front to back and stores what it finds in the SerializedFile
 * it was given. Read fixes where the metadata ends, then runs the section readers in stored order;
 * each starts at m_at, where the one before it stopped, so none can be moved. Skip, ReadNul and
 * ReadValue check against m_end before they advance m_at, and a failure hands its reason to the
 * file and ends the chain. Sections fill the file as they go, so a refusal leaves the earlier ones
 * set. ReadEntry stands apart: it decodes one table entry later, using the types this walk stored.
 */
#include "LaterMetadataReader.h"

#include "ByteOrder.h"

namespace {
const int32_t kScriptClassId = 114;
const uint32_t kHashSize = 16;
const uint32_t kGuidSize = 16;

// An empty field drops the possessive: "type", 3 and "" give "type 3", while "external file", 2
// and "path" give "external file 2's path".
CStringA Numbered(const char* what, uint32_t index, const char* field) {
    CStringA text;
    text.Format("%s %u%s%s", what, static_cast<unsigned>(index), *field ? "'s " : "", field);
    return text;
}
}  // namespace

// m_end stays 0 until Read sets it, and the bounds checks subtract m_at from it unsigned, so no
// field may be read before that.
LaterMetadataReader::LaterMetadataReader(SerializedFile& file)
    : m_file(file), m_format(file.Format()), m_big(file.BigEndian()), m_at(file.Format().headerSize), m_end(0) {}

bool LaterMetadataReader::Refuse(const CStringA& reason) { return m_file.Fail(reason); }

bool LaterMetadataReader::RunsPast(const CStringA& field) {
    return Refuse(field + " runs past the end of the metadata");
}

bool LaterMetadataReader::Skip(uint64_t length, const CStringA& field) {
    // Comparing with the bytes left, rather than adding length to m_at, keeps a huge length from
    // wrapping round. A length equal to what is left is accepted and puts m_at exactly on m_end.
    if (length > m_end - m_at) return RunsPast(field);
    m_at += length;
    return true;
}

// Counts from the start of the image: at 101 it skips 3 bytes, and at 104 the outer % 4 turns 4
// into 0.
bool LaterMetadataReader::Align4(const CStringA& field) { return Skip((4 - m_at % 4) % 4, field); }

bool LaterMetadataReader::ReadNul(const CStringA& field, CStringA& out) {
    uint64_t length;
    const ImageView& image = m_file.Image();
    // The terminator itself must lie inside the metadata, hence >=. The image can reach further
    // than the metadata, so finding a NUL is not enough.
    if (!image.FindNul(m_at, length) || m_at + length >= m_end) return RunsPast(field);
    out = CStringA(reinterpret_cast<const char*>(image.At(m_at)), static_cast<int>(length));
    m_at += length + 1;
    return true;
}

template <typename T>
bool LaterMetadataReader::ReadValue(const CStringA& field, T& value) {
    if (sizeof(T) > m_end - m_at || !byteorder::Read(m_file.Image(), m_at, m_big, value)) return RunsPast(field);
    m_at += sizeof(T);
    return true;
}

// The metadata's end is where the header says, and the data area begins no
// earlier: a size that says otherwise is refused before anything is read.
bool LaterMetadataReader::Read() {
    const SerializedFileHeader& header = m_file.m_header;
    const uint64_t end = uint64_t(m_format.headerSize) + header.metadataSize;
    CStringA reason;
    if (end > header.dataOffset) {
        reason.Format("metadata size %u runs past the data offset %llu", static_cast<unsigned>(header.metadataSize),
                      static_cast<unsigned long long>(header.dataOffset));
        return Refuse(reason);
    }
    // Keeps metadata offsets within 32 bits, which ReadObjectTable relies on when it stores the
    // table's place as a uint32_t.
    if (header.dataOffset > 0xFFFFFFFFull) return Refuse("data offset lies 4 GiB or more into the file");
    // An image cut short holds less than the header promises; the smaller end keeps the readers
    // inside bytes that exist.
    m_end = end < m_file.Image().Size() ? end : m_file.Image().Size();
    return ReadHead() && ReadTypes() && ReadObjectTable() && ReadScriptTypes() && ReadExternals() &&
           ReadReferenceTypes() && ReadUserInformation();
}

bool LaterMetadataReader::ReadHead() {
    int32_t platform;
    uint8_t trees = 1;
    if (!ReadNul("engine version", m_file.m_engineVersion) || !ReadValue("platform", platform)) return false;
    // A format without the flag keeps the preset 1, so its trees count as stored. ReadType decides
    // by m_treesStored whether trees, reference names and dependencies follow, so this must be
    // settled before ReadTypes.
    if (m_format.treesFlag && !ReadValue("type-tree flag", trees)) return false;
    m_file.m_treesStored = trees != 0;
    return true;
}

bool LaterMetadataReader::ReadTypes() {
    uint32_t count;
    if (!ReadValue("type count", count)) return false;
    // Each type takes at least its class id: a count beyond that is no list.
    if (count > (m_end - m_at) / 4) return RunsPast("type list");
    // The check above bounds this allocation: with 400 bytes left, a count of 101 is refused
    // before memory is taken.
    m_file.m_types.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadType(i, false, m_file.m_types[i])) return false;
    return true;
}

bool LaterMetadataReader::ReadType(uint32_t index, bool referenceForm, SerializedType& type) {
    const char* what = referenceForm ? "reference type" : "type";
    uint8_t stripped;
    if (!ReadValue(Numbered(what, index, "class id"), type.classId)) return false;
    if (m_format.typeStrippedByte && !ReadValue(Numbered(what, index, "stripped byte"), stripped)) return false;
    if (m_format.typeScriptIndex && !ReadValue(Numbered(what, index, "script type index"), type.scriptTypeIndex))
        return false;
    // A type serialized by reference is always a script's, whatever class id
    // it stores (-1 in the real files): it carries the script's hash too.
    const bool script =
        referenceForm || (m_format.typeStrippedByte ? type.classId == kScriptClassId : type.classId < 0);
    // A plain type has one 16-byte hash, a script's has two, 32 bytes. They are passed over, not
    // kept, but a wrong choice here would shift the fields after them by 16 bytes.
    if (m_format.typeHashes && !Skip((script ? 2 : 1) * kHashSize, Numbered(what, index, "hashes"))) return false;
    if (m_file.m_treesStored && !ReadTree(Numbered(what, index, "tree"), type)) return false;
    if (referenceForm) {
        return !m_file.m_treesStored || (ReadNul(Numbered(what, index, "class name"), type.className) &&
                                         ReadNul(Numbered(what, index, "namespace"), type.nameSpace) &&
                                         ReadNul(Numbered(what, index, "assembly name"), type.assembly));
    }
    // The dependencies belong with the tree: a file without trees has neither.
    if (!m_format.typeDependencies || !m_file.m_treesStored) return true;
    uint32_t dependencies;
    if (!ReadValue(Numbered(what, index, "dependency count"), dependencies)) return false;
    // Widening before the multiplication keeps a large count from wrapping to a small length.
    return Skip(uint64_t(dependencies) * 4, Numbered(what, index, "dependencies"));
}

// A blob: node count, string-buffer size, the nodes, the buffer. Only its
// place is kept; TypeTree reads the nodes when a tree is asked for.
bool LaterMetadataReader::ReadTree(const CStringA& field, SerializedType& type) {
    uint32_t nodes = 0, strings = 0;
    if (!ReadValue(field, nodes) || !ReadValue(field, strings)) return false;
    // The kept range starts at the two counts just read, 8 bytes back. With 10 nodes of 24 bytes
    // and 50 string bytes, treeSize comes to 8 + 240 + 50 = 298.
    type.treeOffset = m_at - 8;
    if (!Skip(uint64_t(nodes) * m_format.treeNodeSize + strings, field)) return false;
    type.treeSize = m_at - type.treeOffset;
    return true;
}

bool LaterMetadataReader::ReadObjectTable() {
    uint32_t count;
    if (!ReadValue("object count", count) || !Align4("object table")) return false;
    // Rounds up to a multiple of 4: an entry of 25 bytes gets a stride of 28. Three of them take 2
    // * 28 + 25 = 81 bytes, not 84, so the next section can begin off a multiple of 4.
    const uint32_t stride = (m_format.EntrySize() + 3) / 4 * 4;
    // The last entry needs no padding after it: the table ends at its last byte.
    const uint64_t length = count ? uint64_t(count - 1) * stride + m_format.EntrySize() : 0;
    m_file.m_tableOffset = static_cast<uint32_t>(m_at);
    m_file.m_entryStride = stride;
    if (!Skip(length, "object table")) return false;
    // Set only once the table is known to fit, because CheckEntries loops up to this count and
    // does not test whether its reads succeed.
    m_file.m_objectCount = count;
    return CheckEntries();
}

// An entry whose type index names no type would make every later read of it
// a guess: refused here, once.
bool LaterMetadataReader::CheckEntries() {
    // These entries store the type id and class themselves, so there is no index to check.
    if (m_format.entryType == EntryType::TypeAndClass) return true;
    const uint32_t typeCount = static_cast<uint32_t>(m_file.m_types.size());
    // The index follows the path id, the start and a 4-byte size: 8 + 4 + 4 = 16 with a 64-bit
    // path id and a 4-byte start.
    const uint32_t indexAt = (m_format.pathId64 ? 8 : 4) + m_format.StartWidth() + 4;
    for (uint32_t i = 0; i < m_file.m_objectCount; ++i) {
        uint32_t typeIndex = 0;
        byteorder::Read(m_file.Image(), m_file.EntryAt(i) + indexAt, m_big, typeIndex);
        if (typeIndex >= typeCount) {
            CStringA reason;
            reason.Format("object %u's type index %u names none of the %u types", static_cast<unsigned>(i),
                          static_cast<unsigned>(typeIndex), static_cast<unsigned>(typeCount));
            return Refuse(reason);
        }
    }
    return true;
}

ObjectInfo LaterMetadataReader::ReadEntry(const SerializedFile& file, uint64_t at) {
    const SerializedFormat& format = file.Format();
    const ImageView& image = file.Image();
    const bool big = file.BigEndian();
    ObjectInfo info{};
    // Both stay -1 where the format gives no such index.
    info.typeIndex = -1;
    info.scriptTypeIndex = -1;
    byteorder::Read(image, at, big, info.pathId);
    at += 8;
    uint64_t start = 0;
    byteorder::ReadUnsigned(image, at, format.StartWidth(), big, start);
    info.byteStart = start;
    at += format.StartWidth();
    byteorder::Read(image, at, big, info.byteSize);
    byteorder::Read(image, at + 4, big, info.typeId);
    if (format.entryType != EntryType::TypeIndex) {
        byteorder::Read(image, at + 8, big, info.classId);
        byteorder::Read(image, at + 10, big, info.isDestroyed);
        // One stored field fills both members; a format whose types carry their own script index
        // replaces this copy below.
        info.scriptTypeIndex = info.isDestroyed;
        if (format.entryType == EntryType::TypeAndClass) return info;
    }
    // The number read as typeId was an index into the type list here. It moves to typeIndex, and
    // the ids then come from that type. The lookup is unchecked because CheckEntries refuses an
    // index outside the list, so Read must have succeeded first.
    info.typeIndex = info.typeId;
    const SerializedType& type = file.Types()[size_t(info.typeIndex)];
    info.typeId = type.classId;
    info.classId = static_cast<int16_t>(type.classId);
    if (format.typeScriptIndex) info.scriptTypeIndex = type.scriptTypeIndex;
    return info;
}

bool LaterMetadataReader::ReadScriptTypes() {
    uint32_t count;
    if (!ReadValue("script type count", count)) return false;
    if (count > (m_end - m_at) / 12) return RunsPast("script type list");
    for (uint32_t i = 0; i < count; ++i) {
        ScriptTypeReference script;
        // The file index can lie unaligned after the object table: read at 101 it ends at 105, and
        // 3 bytes are skipped to put the local id at 108.
        if (!ReadValue(Numbered("script type", i, "file index"), script.fileIndex) ||
            !Align4(Numbered("script type", i, "local id")) ||
            !ReadValue(Numbered("script type", i, "local id"), script.localId))
            return false;
        m_file.m_scriptTypes.push_back(script);
    }
    return true;
}

bool LaterMetadataReader::ReadExternals() {
    uint32_t count;
    if (!ReadValue("external file count", count)) return false;
    // The smallest entry is 22 bytes: the GUID's 16, a 4-byte type and the terminators of two
    // empty strings.
    if (count > (m_end - m_at) / (kGuidSize + 6)) return RunsPast("external file list");
    for (uint32_t i = 0; i < count; ++i) {
        CStringA reserved, path;
        int32_t type;
        if (!ReadNul(Numbered("external file", i, "first string"), reserved) ||
            !Skip(kGuidSize, Numbered("external file", i, "GUID")) ||
            !ReadValue(Numbered("external file", i, "type"), type) ||
            !ReadNul(Numbered("external file", i, "path"), path))
            return false;
        // Only the path is kept, one for each entry in stored order; the other fields are read to
        // get past them.
        m_file.m_externalPaths.push_back(path);
    }
    return true;
}

bool LaterMetadataReader::ReadReferenceTypes() {
    // Nothing is consumed here, so m_at already stands at the user information.
    if (!m_format.referenceTypes) return true;
    uint32_t count;
    if (!ReadValue("reference type count", count)) return false;
    if (count > (m_end - m_at) / 4) return RunsPast("reference type list");
    m_file.m_referenceTypes.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadType(i, true, m_file.m_referenceTypes[i])) return false;
    return true;
}

bool LaterMetadataReader::ReadUserInformation() {
    CStringA information;
    // The text is not kept; reading it moves m_at to where the metadata should end.
    if (!ReadNul("user information", information)) return false;
    // Metadata left over means a field was read at the wrong width or place.
    if (m_at == m_end) return true;
    CStringA reason;
    reason.Format("metadata ends at byte %llu, before the %u bytes its header gives", static_cast<unsigned long long>(m_at),
                  static_cast<unsigned>(m_file.m_header.metadataSize));
    return Refuse(reason);
}
