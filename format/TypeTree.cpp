#include "TypeTree.h"

namespace {
// The nodes are stored in pre-order, each with the count of its children.
bool ReadSubtree(const SerializedFile& file, uint64_t& offset, TypeTreeNode& node, int depth) {
    TypeTree stored;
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

bool ReadTypeTrees(const SerializedFile& file, std::vector<ClassTypeTree>& trees, CStringA& cause) {
    trees.clear();
    const ImageView& image = file.Image();
    uint64_t offset = kHeaderSize, length;
    uint32_t typeCount;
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
        if (tree.classId == classId) return &tree.root;
    return nullptr;
}
