/*
 * Builds nested field trees from a file's metadata and finds them again for an object, a class or
 * a reference type. The format picks the reader: inline nodes are read recursively by their child
 * counts, blobs in one loop that rebuilds the nesting from stored depths. Both append to one
 * vector, and the lookups return pointers into it, so it must stay alive and unchanged while they
 * are used.
 */
#include "TypeTree.h"

#include "ByteOrder.h"
#include "CommonStrings.h"

namespace {
// The nodes are stored in pre-order, each with the count of its children.
bool ReadSubtree(const SerializedFile& file, uint64_t& offset, TypeTreeNode& node, int depth) {
    TypeTree stored;
    // The offset is shared by the whole recursion: each call leaves it behind its subtree, where
    // the next sibling begins. The depth limit bounds the recursion whatever the file holds.
    if (depth > 64 || !file.ReadTypeTreeNode(offset, stored)) return false;
    node.type = stored.type;
    node.name = stored.name;
    node.size = stored.size;
    node.isArray = stored.isArray != 0;
    node.flags = stored.flags;
    // Each child takes at least 26 bytes, so a count beyond what is left is no tree.
    if (stored.childCount > file.Image().Size() / 26) return false;
    node.children.resize(stored.childCount);
    for (TypeTreeNode& child : node.children)
        if (!ReadSubtree(file, offset, child, depth + 1)) return false;
    return true;
}
}  // namespace

namespace {
// A blob's name: in the engine's common strings where bit 31 is set, else in
// the blob's own buffer, NUL-terminated inside it.
bool BlobName(const ImageView& strings, uint32_t offset, CStringA& name) {
    // An offset of 0x80000005 means offset 5 in the common strings; 5 alone is a place in the
    // blob's buffer.
    if (offset & kCommonStringFlag) {
        const char* common = CommonString(offset & ~kCommonStringFlag);
        if (!common) return false;
        name = common;
        return true;
    }
    uint64_t length;
    if (offset >= strings.Size() || !strings.FindNul(offset, length)) return false;
    name = CStringA(reinterpret_cast<const char*>(strings.At(offset)), static_cast<int>(length));
    return true;
}

// The nodes are stored in pre-order with their depths: each node is a child
// of the last node one level up.
bool ReadBlob(const SerializedFile& file, const SerializedType& type, uint32_t t, TypeTreeNode& root, CStringA& cause) {
    const ImageView& image = file.Image();
    const bool big = file.BigEndian();
    const uint32_t nodeSize = file.Format().treeNodeSize;
    uint32_t count = 0, stringSize = 0;
    byteorder::Read(image, type.treeOffset, big, count);
    byteorder::Read(image, type.treeOffset + 4, big, stringSize);
    const uint64_t nodesAt = type.treeOffset + 8;
    ImageView strings;
    // The strings lie right behind the nodes: with 3 nodes of 24 bytes they begin 80 bytes after
    // treeOffset, 8 for the two counts and 72 for the nodes.
    image.Part(nodesAt + uint64_t(count) * nodeSize, stringSize, strings);
    std::vector<TypeTreeNode*> path;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = nodesAt + uint64_t(i) * nodeSize;
        uint8_t depth = *image.At(at + 2), flags = *image.At(at + 3);
        uint32_t typeName = 0, fieldName = 0, metaFlags = 0;
        int32_t size = 0;
        byteorder::Read(image, at + 4, big, typeName);
        byteorder::Read(image, at + 8, big, fieldName);
        byteorder::Read(image, at + 12, big, size);
        byteorder::Read(image, at + 20, big, metaFlags);
        // A node may go at most one level below the one before. After a node at depth 1 the path
        // holds 2 nodes, so depth 2 is its child and depth 3 is refused. A second node at depth 0
        // would be a second root.
        if (depth > path.size() || (depth == 0 && i > 0) || depth > 64) {
            cause.Format("its type tree %u has node %u at depth %u, no child of the node before", static_cast<unsigned>(t),
                         static_cast<unsigned>(i), static_cast<unsigned>(depth));
            return false;
        }
        // Cutting the path leaves the parent last: for depths 0, 1, 2, 1 the fourth node cuts
        // three entries to one, the root. It also drops pointers to earlier siblings, which must
        // happen before emplace_back, as that may move them in memory.
        path.resize(depth);
        TypeTreeNode* node = &root;
        if (depth > 0) {
            path.back()->children.emplace_back();
            node = &path.back()->children.back();
        }
        if (!BlobName(strings, typeName, node->type) || !BlobName(strings, fieldName, node->name)) {
            cause.Format("its type tree %u names a string at offset 0x%X that neither its own strings nor the "
                         "engine's common strings we know hold",
                         static_cast<unsigned>(t), static_cast<unsigned>(BlobName(strings, typeName, node->type) ? fieldName : typeName));
            return false;
        }
        node->size = size;
        node->isArray = (flags & 1) != 0;
        node->flags = static_cast<int32_t>(metaFlags);
        path.push_back(node);
    }
    return true;
}

bool ReadBlobTrees(const SerializedFile& file, std::vector<ClassTypeTree>& trees, CStringA& cause) {
    const std::vector<SerializedType>& types = file.Types();
    for (uint32_t t = 0; t < types.size(); ++t) {
        if (types[t].treeOffset == 0) continue;
        ClassTypeTree tree;
        tree.classId = types[t].classId;
        // Objects of formats 14 and 15 name their type by its class id.
        if (file.Format().entryType != EntryType::TypeAndClass) tree.typeIndex = static_cast<int32_t>(t);
        if (!ReadBlob(file, types[t], t, tree.root, cause)) return false;
        // An empty blob describes nothing to read by.
        if (!tree.root.type.IsEmpty()) trees.push_back(tree);
    }
    const std::vector<SerializedType>& references = file.ReferenceTypes();
    for (uint32_t t = 0; t < references.size(); ++t) {
        ClassTypeTree tree;
        tree.byReference = true;
        tree.classId = references[t].classId;
        tree.className = references[t].className;
        tree.nameSpace = references[t].nameSpace;
        tree.assembly = references[t].assembly;
        // A reference tree that does not read is dropped with its cause and the next one is tried,
        // while a failure in the type list above ends the whole read.
        CStringA ignored;
        if (references[t].treeOffset != 0 && ReadBlob(file, references[t], t, tree.root, ignored) &&
            !tree.root.type.IsEmpty())
            trees.push_back(tree);
    }
    return true;
}
}  // namespace

// On false the vector may hold the trees read before the failure, so a caller that goes on without
// trees clears it.
bool ReadTypeTrees(const SerializedFile& file, std::vector<ClassTypeTree>& trees, CStringA& cause) {
    trees.clear();
    if (file.Format().treeForm == TreeForm::Blob) return ReadBlobTrees(file, trees, cause);
    const ImageView& image = file.Image();
    uint64_t offset = kHeaderSize, length;
    uint32_t typeCount;
    // After the version's NUL come 4 bytes of platform, then the count: a version of 7 characters
    // puts the count at offset + 12 and the first type at offset + 16.
    if (!image.FindNul(offset, length) || !image.ReadU32LE(offset + length + 5, typeCount)) {
        cause = "its metadata ends before its type trees";
        return false;
    }
    offset += length + 1 + 4 + 4;  // engine version, platform, type count
    for (uint32_t t = 0; t < typeCount; ++t) {
        ClassTypeTree tree;
        bool read = image.ReadI32LE(offset, tree.classId);
        offset += 4;
        if (!read || !ReadSubtree(file, offset, tree.root, 0)) {
            cause.Format("its type tree %u runs past the metadata or nests too deep", static_cast<unsigned>(t));
            return false;
        }
        trees.push_back(tree);
    }
    return true;
}

const TypeTreeNode* FindTypeTree(const std::vector<ClassTypeTree>& trees, int32_t classId) {
    for (const ClassTypeTree& tree : trees)
        if (!tree.byReference && tree.classId == classId) return &tree.root;
    return nullptr;
}

// A tree with a type index is compared by that alone: of two trees of one class at indexes 3 and
// 7, an object with typeIndex 7 gets the second. Index -1 leaves the class id to decide.
const TypeTreeNode* TypeTreeOf(const std::vector<ClassTypeTree>& trees, const ObjectInfo& info) {
    for (const ClassTypeTree& tree : trees)
        if (!tree.byReference &&
            (tree.typeIndex >= 0 ? tree.typeIndex == info.typeIndex : tree.classId == info.typeId))
            return &tree.root;
    return nullptr;
}

const TypeTreeNode* FindReferenceTypeTree(const std::vector<ClassTypeTree>& trees, const CStringA& className,
                                          const CStringA& nameSpace, const CStringA& assembly) {
    for (const ClassTypeTree& tree : trees)
        if (tree.byReference && tree.className == className && tree.nameSpace == nameSpace &&
            tree.assembly == assembly)
            return &tree.root;
    return nullptr;
}
