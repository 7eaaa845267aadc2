/*
 * Builds test data in two matching halves: the bytes of a GUIText or of a script's own fields, and
 * the flat list of type tree nodes that describes them. A tree lists each parent before its
 * children and gives only the number of direct children, so the order of nodes carries the
 * nesting. A field changed in the bytes must change in the tree too, at the same place.
 */
#include "StringsTestSupport.h"

#include "ExportProgram.h"


namespace {
Bytes Floats(size_t n) {
    Bytes out;
    // Steps the bit pattern of 1.0f by an eighth: four values are 1.0, 1.125, 1.25 and 1.375.
    for (size_t i = 0; i < n; ++i) AppendU32(out, 0x3F800000u + uint32_t(i) * 0x100000u);
    return out;
}

TypeNode Node(const char* type, const char* name, int32_t size, uint32_t children, int32_t flags = 0, int32_t isArray = 0) {
    return TypeNode{type, name, size, isArray, 1, flags, children};
}

// A string node and its array of characters: four nodes.
void AddString(std::vector<TypeNode>& nodes, const char* name) {
    nodes.push_back(Node("string", name, -1, 1, 0x4000));
    nodes.push_back(Node("Array", "Array", -1, 2, 0, 1));
    nodes.push_back(Node("int", "size", 4, 0));
    nodes.push_back(Node("char", "data", 1, 0));
}

void AddPPtr(std::vector<TypeNode>& nodes, const char* name) {
    nodes.push_back(Node("PPtr<Object>", name, 8, 2));
    nodes.push_back(Node("SInt32", "m_FileID", 4, 0));
    nodes.push_back(Node("SInt32", "m_PathID", 4, 0));
}
}  // namespace

Bytes GuiText(const std::string& text, int32_t gameObjectPathId) {
    // The enabled byte takes three bytes of padding; anchor 0 and alignment 1 are two 16-bit
    // values that fill four bytes without any.
    return Concat({PPtr(0, gameObjectPathId), Bytes{1, 0, 0, 0}, AlignedString(text), Bytes{0, 0, 1, 0}, Floats(4),
                   PPtr(0, 0), PPtr(0, 0), U32(16), U32(0), Bytes{1, 0, 0, 0}});
}

std::vector<TypeNode> GuiTextTree() {
    // The 14 counts direct children only: a PPtr or string adds one, though it pushes three or
    // four nodes.
    std::vector<TypeNode> nodes{Node("GUIText", "Base", -1, 14)};
    AddPPtr(nodes, "m_GameObject");
    nodes.push_back(Node("UInt8", "m_Enabled", 1, 0, 0x4000));
    AddString(nodes, "m_Text");
    nodes.push_back(Node("SInt16", "m_Anchor", 2, 0));
    nodes.push_back(Node("SInt16", "m_Alignment", 2, 0));
    for (const char* name : {"m_PixelOffsetX", "m_PixelOffsetY", "m_LineSpacing", "m_TabSize"})
        nodes.push_back(Node("float", name, 4, 0));
    AddPPtr(nodes, "m_Font");
    AddPPtr(nodes, "m_Material");
    nodes.push_back(Node("int", "m_FontSize", 4, 0));
    nodes.push_back(Node("int", "m_FontStyle", 4, 0));
    nodes.push_back(Node("bool", "m_PixelCorrect", 1, 0, 0x4000));
    return nodes;
}

std::vector<TypeNode> ScriptTree() {
    std::vector<TypeNode> nodes{Node("MonoBehaviour", "Base", -1, 6)};
    AddPPtr(nodes, "m_GameObject");
    nodes.push_back(Node("UInt8", "m_Enabled", 1, 0, 0x4000));
    AddPPtr(nodes, "m_Script");
    AddString(nodes, "m_Name");
    AddString(nodes, "m_Text");
    nodes.push_back(Node("vector", "m_Items", -1, 1));
    nodes.push_back(Node("Array", "Array", -1, 2, 0, 1));
    nodes.push_back(Node("int", "size", 4, 0));
    // The array's element: its two children are the label, itself four nodes, and the weight.
    nodes.push_back(Node("Item", "data", -1, 2));
    AddString(nodes, "label");
    nodes.push_back(Node("float", "weight", 4, 0));
    return nodes;
}

// Starts at m_Text, so the caller supplies everything from m_GameObject to m_Name. Without labels,
// only a zero count follows the text.
Bytes ScriptFields(const std::string& text, const std::vector<std::string>& labels) {
    Bytes out = AlignedString(text);
    AppendU32(out, uint32_t(labels.size()));
    for (size_t i = 0; i < labels.size(); ++i) AppendBytes(out, Concat({AlignedString(labels[i]), U32(0x3F800000)}));
    return out;
}

