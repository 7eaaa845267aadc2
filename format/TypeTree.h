#pragma once
// The field trees of the classes a serialized file describes, read from its
// metadata into nested nodes. Files written for standalone players carry no
// trees; web-player files and asset bundles do.
#include "SerializedFile.h"

#include <vector>

struct TypeTreeNode {
    CStringA type;
    CStringA name;
    int32_t size = 0;  // bytes of a field of fixed size; -1 where it varies
    bool isArray = false;
    int32_t flags = 0;
    std::vector<TypeTreeNode> children;
};

struct ClassTypeTree {
    int32_t classId = 0;
    TypeTreeNode root;
};

// Every tree of the parsed file, in metadata order. False, with the cause,
// when a tree runs past the metadata.
bool ReadTypeTrees(const SerializedFile& file, std::vector<ClassTypeTree>& trees, CStringA& cause);
// The tree of the class, or null when the file carries none for it.
const TypeTreeNode* FindTypeTree(const std::vector<ClassTypeTree>& trees, int32_t classId);
