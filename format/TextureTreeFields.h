#pragma once
// A texture's fields by the type tree its file stores for Texture2D, where it
// stores one (asset bundles do), else by its engine's row of TextureLayouts.
// The tree is turned into a row of the same field codes, so one walker reads
// both; where the two disagree (a field the engine range's row does not have,
// or in another place) the tree is what the engine wrote and wins.
#include "SerializedFile.h"
#include "TextureLayouts.h"
#include "TypeTree.h"

#include <map>
#include <string>
#include <vector>

// The row of field codes after m_Name that the tree's fields make. False,
// with the cause naming the field, where a field has a form the walker does
// not follow (an array of anything but bytes, a string or byte array not
// aligned), a field the texture needs is missing, or fields follow the image
// data and the stream reference (the .dds rule writes nothing after them).
bool TextureCodesOfTree(const TypeTreeNode& root, std::string& codes, CStringA& cause);

// The rows a file's textures are read by, the trees read once when a texture first asks.
class TextureFieldRows {
public:
    explicit TextureFieldRows(const SerializedFile& file) : m_file(file) {}
    // The object's row: by its type's tree where the file stores one, else its
    // engine's. Null, with the cause, where its tree cannot be followed.
    const TextureLayout* RowFor(const ObjectInfo& info, CStringA& cause);

private:
    struct TreeRow {
        std::string codes;
        TextureLayout row{"", ""};
        CStringA cause;
        bool read = false;
    };
    const SerializedFile& m_file;
    bool m_treesRead = false;
    std::vector<ClassTypeTree> m_trees;
    std::map<const TypeTreeNode*, TreeRow> m_rows;
};
