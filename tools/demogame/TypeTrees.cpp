/*
 * Describes the serialized fields of three asset classes as flat lists of nodes. Each tree
 * function appends its nodes parent first, giving every node a depth, and small helpers add the
 * groups that recur, such as strings and object references. Done then works out the child counts
 * from the depths. The order and sizes of the nodes must follow the object data they describe, so
 * a field changed in one place must change in the other.
 */
#include "TypeTrees.h"

namespace {
// Fields that end on a 4-byte boundary after them carry this flag.
const int32_t kAlignAfter = 0x4000;

// Keeps nodes and depths in two parallel vectors: entry i of one belongs to entry i of the other,
// so both must grow together.
class TreeWriter {
public:
    // depth 0 is the root; a node's childCount is filled in from the depths that follow.
    TreeWriter& Node(int depth, const char* type, const char* name, int32_t size, int32_t flags = 0,
                     int32_t isArray = 0) {
        m_nodes.push_back(TypeNode{type, name, size, isArray, 1, flags, 0});
        m_depths.push_back(depth);
        return *this;
    }
    // A string field: its length-prefixed character array.
    TreeWriter& String(int depth, const char* name) {
        // Adds four nodes. Size -1 marks a field whose length varies, here and in the trees below.
        Node(depth, "string", name, -1, kAlignAfter);
        Node(depth + 1, "Array", "Array", -1, kAlignAfter, 1);
        Node(depth + 2, "int", "size", 4);
        return Node(depth + 2, "char", "data", 1);
    }
    TreeWriter& PPtr(int depth, const char* type, const char* name) {
        // The 8 bytes are the two 4-byte ints that follow.
        Node(depth, type, name, 8);
        Node(depth + 1, "int", "m_FileID", 4);
        return Node(depth + 1, "int", "m_PathID", 4);
    }
    std::vector<TypeNode> Done() {
        // The descendants of node i are the unbroken run of deeper nodes after it, and those
        // exactly one level deeper are its children. A string's depths 1, 2, 3, 3 give the string
        // one child and its array two. The counts are added in place, so call this once for each
        // writer.
        for (size_t i = 0; i < m_nodes.size(); ++i)
            for (size_t j = i + 1; j < m_nodes.size() && m_depths[j] > m_depths[i]; ++j)
                if (m_depths[j] == m_depths[i] + 1) ++m_nodes[i].childCount;
        return m_nodes;
    }

private:
    std::vector<TypeNode> m_nodes;
    std::vector<int> m_depths;
};

void AssetInfo(TreeWriter& t, int depth, const char* name) {
    // 16 bytes: two ints of 4 and a reference of 8.
    t.Node(depth, "AssetInfo", name, 16);
    t.Node(depth + 1, "int", "preloadIndex", 4);
    t.Node(depth + 1, "int", "preloadSize", 4);
    t.PPtr(depth + 1, "PPtr<Object>", "asset");
}
}  // namespace

std::vector<TypeNode> Texture2DTree() {
    TreeWriter t;
    t.Node(0, "Texture2D", "Base", -1);
    t.String(1, "m_Name");
    t.Node(1, "int", "m_Width", 4).Node(1, "int", "m_Height", 4);
    t.Node(1, "int", "m_CompleteImageSize", 4).Node(1, "int", "m_TextureFormat", 4);
    t.Node(1, "bool", "m_MipMap", 1).Node(1, "bool", "m_IsReadable", 1);
    // The three bools take 3 bytes; the flag on the last one pads them to 4, so it must stay on
    // whichever comes last.
    t.Node(1, "bool", "m_ReadAllowed", 1, kAlignAfter);
    t.Node(1, "int", "m_ImageCount", 4).Node(1, "int", "m_TextureDimension", 4);
    t.Node(1, "GLTextureSettings", "m_TextureSettings", 16);
    t.Node(2, "int", "m_FilterMode", 4).Node(2, "int", "m_Aniso", 4);
    t.Node(2, "float", "m_MipBias", 4).Node(2, "int", "m_WrapMode", 4);
    t.Node(1, "int", "m_LightmapFormat", 4).Node(1, "int", "m_ColorSpace", 4);
    // This node is itself the array, with size and data directly below it, unlike a string, which
    // has an Array node between.
    t.Node(1, "TypelessData", "image data", -1, 0, 1);
    t.Node(2, "int", "size", 4).Node(2, "UInt8", "data", 1);
    return t.Done();
}

std::vector<TypeNode> TextAssetTree() {
    TreeWriter t;
    t.Node(0, "TextAsset", "Base", -1);
    t.String(1, "m_Name");
    t.String(1, "m_Script");
    t.String(1, "m_PathName");
    return t.Done();
}

std::vector<TypeNode> AssetBundleTree() {
    TreeWriter t;
    t.Node(0, "AssetBundle", "Base", -1);
    t.String(1, "m_Name");
    t.Node(1, "vector", "m_PreloadTable", -1);
    t.Node(2, "Array", "Array", -1, 0, 1).Node(3, "int", "size", 4);
    t.PPtr(3, "PPtr<Object>", "data");
    t.Node(1, "map", "m_Container", -1);
    t.Node(2, "Array", "Array", -1, 0, 1).Node(3, "int", "size", 4);
    // Varies in size because its first half is a string; the pair in m_ClassCompatibility holds
    // two 4-byte numbers and is a fixed 8.
    t.Node(3, "pair", "data", -1);
    t.String(4, "first");
    AssetInfo(t, 4, "second");
    AssetInfo(t, 1, "m_MainAsset");
    t.Node(1, "vector", "m_ScriptCompatibility", -1);
    t.Node(2, "Array", "Array", -1, 0, 1).Node(3, "int", "size", 4);
    t.Node(3, "AssetBundleScriptInfo", "data", -1);
    t.String(4, "className").String(4, "nameSpace").String(4, "assemblyName");
    t.Node(4, "unsigned int", "hash", 4);
    t.Node(1, "vector", "m_ClassCompatibility", -1);
    t.Node(2, "Array", "Array", -1, 0, 1).Node(3, "int", "size", 4);
    t.Node(3, "pair", "data", 8);
    t.Node(4, "int", "first", 4).Node(4, "unsigned int", "second", 4);
    return t.Done();
}
