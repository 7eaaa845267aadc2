#pragma once
// The field trees of the classes a serialized file describes, read from its
// metadata into nested nodes: format 9's nodes with their names inline, the
// later formats' blobs of fixed-size nodes naming their strings by offset.
// Files written for standalone players carry no trees; web-player files and
// asset bundles do.
#include "SerializedFile.h"

#include <vector>

struct TypeTreeNode {
    CStringA type;
    CStringA name;
    int32_t size = 0;  // bytes of a field of fixed size; -1 where it varies
    bool isArray = false;
    int32_t flags = 0;
    std::vector<TypeTreeNode> children;
    // Whether the engine pads the field so flagged up to the next multiple of 4.
    bool Aligned() const { return (flags & 0x4000) != 0; }
};

struct ClassTypeTree {
    int32_t classId = 0;
    int32_t typeIndex = -1;  // its place in a later format's type list
    TypeTreeNode root;
    // A type serialized by reference lays out no object of its own, only the
    // data of a registry's objects that name it by these names.
    bool byReference = false;
    CStringA className, nameSpace, assembly;
};

// Every tree of the parsed file, in metadata order, then the trees of its
// types serialized by reference. False, with the cause, when a tree of the
// type list runs past the metadata; a reference type whose tree does not
// read is left out (an object whose registry names it then does not read by
// its tree, saying so).
bool ReadTypeTrees(const SerializedFile& file, std::vector<ClassTypeTree>& trees, CStringA& cause);
// The tree of the class, or null when the file carries none for it.
const TypeTreeNode* FindTypeTree(const std::vector<ClassTypeTree>& trees, int32_t classId);
// The tree of the object's type: by its type index where its format names
// one (each script type has a tree of its own), else by its type id.
const TypeTreeNode* TypeTreeOf(const std::vector<ClassTypeTree>& trees, const ObjectInfo& info);
// The tree of the type serialized by reference that those names name, or null.
const TypeTreeNode* FindReferenceTypeTree(const std::vector<ClassTypeTree>& trees, const CStringA& className,
                                          const CStringA& nameSpace, const CStringA& assembly);
