// The reading of an object's bytes by a type tree: where the two part ways.
#include "SerializedFileBuilder.h"
#include "TypeTreeReader.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
TypeTreeNode Leaf(const char* type, const char* name, int32_t size, int32_t flags = 0) {
    TypeTreeNode node;
    node.type = type;
    node.name = name;
    node.size = size;
    node.flags = flags;
    return node;
}

// Size -1 stands for a node without a fixed size of its own, as in the metadata test below; its
// bytes are those of its children in order.
TypeTreeNode Branch(const char* type, const char* name, std::vector<TypeTreeNode> children, bool isArray = false,
                    int32_t flags = 0) {
    TypeTreeNode node = Leaf(type, name, -1, flags);
    node.isArray = isArray;
    node.children = children;
    return node;
}

// Gives three levels: vector, Array, then size and element. The flags go on the inner Array node,
// not on the vector, and the element's own name is overwritten with "data".
TypeTreeNode ArrayOf(const char* name, TypeTreeNode element, int32_t flags = 0) {
    element.name = "data";
    return Branch("vector", name, {Branch("Array", "Array", {Leaf("int", "size", 4), element}, true, flags)});
}

// children[0] takes the Array node out of the vector that ArrayOf wraps round it, so the string
// holds the array directly. The flag 0x4000 sits on the string itself and asks for padding to a
// multiple of 4 after the characters.
TypeTreeNode String(const char* name) { return Branch("string", name, {ArrayOf("Array", Leaf("char", "data", 1)).children[0]}, false, 0x4000); }

struct TreeCase {
    std::string name;
    TypeTreeNode root;
    Bytes bytes;
    std::string mismatch;  // empty: the tree reads the bytes exactly
};

std::ostream& operator<<(std::ostream& out, const TreeCase& c) { return out << c.name; }

// Adds no padding between the parts, so a case can put a field off its boundary on purpose.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) AppendBytes(out, part);
    return out;
}

Bytes U32s(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) AppendU32(out, v);
    return out;
}

// A mismatch is given as a part of the message, with offsets counted from the object's start.
// StringWithoutPadding has 4 + 5 + 4 = 13 bytes: the string ends at 9, its padding swallows 3
// bytes of the number 7, and m_Count finds 1 byte left at 12. Elements count from 0, so in
// ArrayElementCut the second one lacks its value as m_Items[1].m_Value.
std::vector<TreeCase> TreeCases() {
    TypeTreeNode named = Branch("Thing", "Base", {String("m_Name"), Leaf("int", "m_Count", 4)});
    TypeTreeNode flags = Branch("Thing", "Base", {Leaf("bool", "m_On", 1, 0x4000), Leaf("int", "m_Next", 4)});
    TypeTreeNode nested = Branch("Thing", "Base", {ArrayOf("m_Items", Branch("Item", "data", {String("m_Key"), Leaf("float", "m_Value", 4)}))});
    return {
        {"AlignedStringAndInt", named, Concat({AlignedString("abcde"), U32s({7})}), ""},
        {"StringWithoutPadding", named, Concat({U32s({5}), Bytes{'a', 'b', 'c', 'd', 'e'}, U32s({7})}),
         "at byte 12, in m_Count: the field takes 4 bytes, 1 are left"},
        {"StringPaddingCut", Branch("Thing", "Base", {String("m_Name")}), Concat({U32s({5}), Bytes{'a', 'b', 'c', 'd', 'e'}}),
         "at byte 9, in m_Name: the padding after the field takes 3 bytes, 0 are left"},
        {"BytesAfterTheLastField", named, Concat({AlignedString("ab"), U32s({7, 0})}), "4 more bytes follow"},
        {"ObjectEndsBeforeAField", named, AlignedString("ab"), "in m_Count: the field takes 4 bytes, 0 are left"},
        {"AlignFlagOnAByte", flags, Bytes{1, 0, 0, 0, 9, 0, 0, 0}, ""},
        {"AlignFlagOnAByteIgnored", flags, Bytes{1, 9, 0, 0, 0}, "in m_Next"},
        {"NestedArrayOfStructs", nested, Concat({U32s({2}), AlignedString("k1"), U32s({1}), AlignedString("key2"), U32s({2})}), ""},
        {"ArrayCountBeyondTheBytes", nested, Concat({U32s({1000}), AlignedString("k1"), U32s({1})}), "counts 1000 elements"},
        {"ArrayElementCut", nested, Concat({U32s({2}), AlignedString("k1"), U32s({1}), AlignedString("k2")}), "m_Items[1].m_Value"},
    };
}

class TypeTreeReading : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TypeTreeReading, ReadsOrSaysWhereItParts) {
    const TreeCase& c = GetParam();
    Bytes bytes = c.bytes;
    TypeTreeReader reader(ImageView(bytes.data(), bytes.size()));
    const bool whole = reader.ReadWhole(c.root);
    EXPECT_EQ(whole, c.mismatch.empty()) << reader.Mismatch().GetString();
    // An empty text is found in any message, so the search would prove nothing for a case that
    // must read whole.
    if (!c.mismatch.empty()) {
        EXPECT_NE(std::string(reader.Mismatch().GetString()).find(c.mismatch), std::string::npos)
            << reader.Mismatch().GetString();
    }
}

// Googletest accepts only letters, digits and underscores in these names and wants them unique, so
// the case names must keep to that.
INSTANTIATE_TEST_SUITE_P(TypeTree, TypeTreeReading, ::testing::ValuesIn(TreeCases()),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

// The trees come from the file's metadata, nested as its child counts say.
TEST(TypeTree, ReadFromMetadata) {
    SerializedFileBuilder builder;
    // Nodes stand parent first, each followed by its whole subtree, and the last number is the
    // child count: Script has 2, m_V has 1, Array has 2. A wrong count would hang the following
    // nodes on the wrong parent.
    builder.AddType(114, {TypeNode{"Script", "Base", -1, 0, 1, 0, 2}, TypeNode{"int", "m_X", 4, 0, 1, 0, 0},
                          TypeNode{"vector", "m_V", -1, 0, 1, 0, 1}, TypeNode{"Array", "Array", -1, 1, 1, 0x4000, 2},
                          TypeNode{"int", "size", 4, 0, 1, 0, 0}, TypeNode{"UInt8", "data", 1, 0, 1, 0, 0}});
    builder.AddSimpleType(21, "Material", 3);
    builder.AddObject(114, U32s({1}));
    Bytes file = builder.Build().bytes;
    SerializedFile parsed{ImageView(file.data(), file.size())};
    ASSERT_TRUE(parsed.Parse());
    std::vector<ClassTypeTree> trees;
    CStringA cause;
    ASSERT_TRUE(ReadTypeTrees(parsed, trees, cause)) << cause.GetString();
    ASSERT_EQ(trees.size(), 2u);
    const TypeTreeNode* script = FindTypeTree(trees, 114);
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->children.size(), 2u);
    const TypeTreeNode& array = script->children[1].children.at(0);
    EXPECT_TRUE(array.isArray);
    EXPECT_EQ(array.flags, 0x4000);
    EXPECT_EQ(array.children.at(1).type, "UInt8");
    EXPECT_EQ(FindTypeTree(trees, 21)->children.size(), 2u);
    EXPECT_EQ(FindTypeTree(trees, 28), nullptr);
}
}  // namespace
