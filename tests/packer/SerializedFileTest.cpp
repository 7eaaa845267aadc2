// The layout as the rebuild reads it: where the object table lies, the figures
// of the serialized file inside the shipped font bundle, and broken files.
#include "SerializedFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// ---- The serialized file inside the shipped font bundle, rebuilt to its figures ----

class TreeNodes {
public:
    // Nodes are appended depth first, a parent directly before its children, and children must
    // equal the number of direct children added after it: the flat list holds no other trace of
    // the nesting. Returning the object lets a whole subtree be written as one chain.
    TreeNodes& Node(const std::string& type, const std::string& name, int32_t size, uint32_t children,
                    int32_t isArray = 0) {
        m_nodes.push_back(TypeNode{type, name, size, isArray, 1, 0, children});
        return *this;
    }
    // Adds four nodes but counts as one child of its parent: the string, its Array with the array
    // flag set, and the array's own two children. TextAssetTree therefore has 1 + 3 × 4 = 13 nodes
    // under a root of three children.
    TreeNodes& String(const std::string& name) {
        return Node("string", name, -1, 1).Node("Array", "Array", -1, 2, 1).Node("int", "size", 4, 0).Node("char", "data", 1, 0);
    }
    TreeNodes& Pointer(const std::string& type, const std::string& name) {
        return Node(type, name, 8, 2).Node("SInt32", "m_FileID", 4, 0).Node("SInt32", "m_PathID", 4, 0);
    }
    TreeNodes& AssetInfo(const std::string& name) {
        return Node("AssetInfo", name, -1, 3).Node("int", "preloadIndex", 4, 0).Node("int", "preloadSize", 4, 0)
            .Pointer("PPtr<Object>", "asset");
    }
    const std::vector<TypeNode>& Nodes() const { return m_nodes; }

private:
    std::vector<TypeNode> m_nodes;
};

// The root's 14 counts direct children only. With the nodes below the name, the settings and the
// image data the tree comes to 24, the figure ParsesToTheShippedFigures expects.
std::vector<TypeNode> TextureTree() {
    TreeNodes t;
    t.Node("Texture2D", "Base", -1, 14).String("m_Name");
    for (const char* field : {"m_Width", "m_Height", "m_CompleteImageSize", "m_TextureFormat"})
        t.Node("SInt32", field, 4, 0);
    for (const char* field : {"m_MipMap", "m_IsReadable", "m_ReadAllowed"}) t.Node("bool", field, 1, 0);
    t.Node("SInt32", "m_ImageCount", 4, 0).Node("SInt32", "m_TextureDimension", 4, 0);
    t.Node("GLTextureSettings", "m_TextureSettings", 16, 4)
        .Node("SInt32", "m_FilterMode", 4, 0).Node("SInt32", "m_Aniso", 4, 0)
        .Node("float", "m_MipBias", 4, 0).Node("SInt32", "m_WrapMode", 4, 0);
    t.Node("SInt32", "m_LightmapFormat", 4, 0).Node("int", "m_ColorSpace", 4, 0);
    t.Node("TypelessData", "image data", -1, 2).Node("int", "size", 4, 0).Node("UInt8", "data", 1, 0);
    return t.Nodes();
}

std::vector<TypeNode> TextAssetTree() {
    TreeNodes t;
    t.Node("TextAsset", "Base", -1, 3).String("m_Name").String("m_Script").String("m_PathName");
    return t.Nodes();
}

// The 54 nodes are 1 for the root, 4 for the name, 6 for the preload table, 14 for the container,
// 6 for the main asset, 17 for the scripts and 6 for the classes. Even a longer field name here
// would move the object table away from 3608.
std::vector<TypeNode> AssetBundleTree() {
    TreeNodes t;
    t.Node("AssetBundle", "Base", -1, 6).String("m_Name");
    t.Node("vector", "m_PreloadTable", -1, 1).Node("Array", "Array", -1, 2, 1).Node("int", "size", 4, 0)
        .Pointer("PPtr<Object>", "data");
    t.Node("map", "m_Container", -1, 1).Node("Array", "Array", -1, 2, 1).Node("int", "size", 4, 0)
        .Node("pair", "data", -1, 2).String("first").AssetInfo("second");
    t.AssetInfo("m_MainAsset");
    t.Node("vector", "m_ScriptCompatibility", -1, 1).Node("Array", "Array", -1, 2, 1).Node("int", "size", 4, 0)
        .Node("AssetBundleScriptInfo", "data", -1, 4).String("className").String("nameSpace").String("assemblyName")
        .Node("unsigned int", "hash", 4, 0);
    t.Node("vector", "m_ClassCompatibility", -1, 1).Node("Array", "Array", -1, 2, 1).Node("int", "size", 4, 0)
        .Node("pair", "data", 8, 2).Node("int", "first", 4, 0).Node("unsigned int", "second", 4, 0);
    return t.Nodes();
}

// Repeatable noise from a linear congruential generator that wraps at 32 bits. The byte comes from
// bits 16 to 23 because the lowest bits of such a generator repeat after a short period. Different
// seeds keep the textures apart, so one written in another's place would show.
Bytes Pattern(size_t n, uint32_t seed) {
    Bytes out(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = uint8_t(x >> 16);
    }
    return out;
}

Bytes AssetBundleObject() {
    Bytes out;
    AppendAlignedString(out, "fonts");
    AppendU32(out, 8);
    for (uint32_t i = 0; i < 8; ++i) { AppendU32(out, 0); AppendU32(out, i + 2); }
    // The name field takes 4 + 5 + 3 = 12 bytes, the count 4 and the eight pairs 64, so zeros fill
    // everything from byte 80. The next object then starts at 360, the first multiple of eight
    // after 356.
    out.resize(356, 0);
    return out;
}

// Nine objects: the bundle's own object, seven textures, two text assets, laid out
// so that every figure of the shipped file comes out: 1024×1024 ARGB32 textures
// with 12-byte names take 4194376 bytes each.
BuiltFile FontBundleFile() {
    SerializedFileBuilder builder;
    builder.EngineVersion("3.5.0f5").Platform(5)
        .AddType(28, TextureTree()).AddType(49, TextAssetTree()).AddType(142, AssetBundleTree())
        .RemainingMetadata(Bytes(5, 0))
        .DataOffset(4096);
    // The order fixes path ids 1 to 9 and every byte start. Five large textures from 360 end at
    // 20972240, the small one at 21103384 and the first text asset at 21257088, where object 8
    // starts; its 94976 bytes and the data offset of 4096 give the file size 21356160.
    builder.AddObject(142, AssetBundleObject());
    for (uint32_t i = 0; i < 5; ++i)
        builder.AddObject(28, TextureData("FontTexture" + std::to_string(i), 1024, 1024, 5, Pattern(4194304, i)));
    builder.AddObject(28, TextureData("FontTexture5", 256, 128, 5, Pattern(131072, 5)));
    builder.AddObject(49, TextAssetData("fontdata", std::string(153684, 'd')));
    builder.AddObject(49, TextAssetData("FontMap", std::string(94956, 'm')));
    return builder.Build();
}

// Walks one tree from its root and leaves offset just after it. A tree has one node more than the
// sum of its child counts, so reading goes on while read <= total: NestedTree would give totals of
// 2, 4, 5, 5, 5, 5 and stop after its sixth node. A root without children stops after one. The 0
// returned for an unreadable node cannot be a real count.
size_t CountTreeNodes(const SerializedFile& file, uint64_t& offset) {
    uint64_t total = 0, read = 0;
    do {
        TypeTree node;
        if (!file.ReadTypeTreeNode(offset, node)) return 0;
        total += node.childCount;
        ++read;
    } while (read <= total);
    return size_t(read);
}

TEST(FontBundleFile, ParsesToTheShippedFigures) {
    BuiltFile built = FontBundleFile();
    SerializedFile file(ImageView(built.bytes.data(), built.bytes.size()));
    ASSERT_TRUE(file.Parse()) << file.Error();

    const SerializedFileHeader& h = file.Header();
    EXPECT_EQ(h.metadataSize, 3773u);
    EXPECT_EQ(h.fileSize, 21356160u);
    EXPECT_EQ(h.version, 9u);
    EXPECT_EQ(file.DataOffset(), 4096u);
    EXPECT_EQ(h.endianness, 0);
    EXPECT_EQ(built.bytes.size(), 21356160u);
    EXPECT_EQ(file.TableOffset(), 3608u);
    EXPECT_EQ(file.ObjectCount(), 9u);

    CStringA engine;
    ASSERT_TRUE(file.ReadNulString(20, engine));
    EXPECT_EQ(engine, "3.5.0f5");
    EXPECT_EQ(ReadU32LE(built.bytes, 28), 5u) << "platform";
    EXPECT_EQ(ReadU32LE(built.bytes, 32), 3u) << "type count";
    uint64_t offset = 36;
    const std::pair<uint32_t, size_t> types[] = {{28, 24}, {49, 13}, {142, 54}};
    for (const auto& type : types) {
        EXPECT_EQ(ReadU32LE(built.bytes, offset), type.first);
        offset += 4;
        EXPECT_EQ(CountTreeNodes(file, offset), type.second) << "class " << type.first;
    }
    EXPECT_EQ(ReadU32LE(built.bytes, offset), 0u) << "reserved";
    // The reserved field and the object count, four bytes each, stand between the last tree and
    // the table. Nine entries of 20 bytes and the 5 remaining bytes then end the metadata at 3793,
    // which less the 20 header bytes is 3773.
    EXPECT_EQ(offset + 8, 3608u);

    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(file.ReadObjectInfo(i).pathId, int32_t(i + 1));
    EXPECT_EQ(file.ReadObjectInfo(0).byteStart, 0u);
    EXPECT_EQ(file.ReadObjectInfo(0).byteSize, 356u);
    EXPECT_EQ(file.ReadObjectInfo(1).byteStart, 360u);
    EXPECT_EQ(file.ReadObjectInfo(1).byteSize, 4194376u);
    EXPECT_EQ(file.ReadObjectInfo(8).byteStart, 21257088u);
    EXPECT_EQ(file.ReadObjectInfo(8).byteSize, 94976u);
    EXPECT_EQ(file.ReadObjectInfo(8).typeId, 49);
}

TEST(FontBundleFile, RebuildsByteIdenticalWithoutReplacements) {
    BuiltFile built = FontBundleFile();
    // The false leaves out the replacement folder itself, so a missing folder has to mean no
    // replacements and not a failure.
    RebuildResult run = Rebuild(built.bytes, Replacements(), false);
    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(run.output == built.bytes) << "the rebuilt file differs from the backup";
}

// ---- Where the object table lies ----

struct LayoutCase {
    std::string name;
    SerializedFileBuilder builder;
    uint32_t expectedTableOffset;  // 0: where the builder put the table
    uint32_t expectedCount;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.name; }

class TableLocation : public testing::TestWithParam<LayoutCase> {};

TEST_P(TableLocation, IsFoundByWalkingTheTypeTrees) {
    const LayoutCase& c = GetParam();
    BuiltFile built = c.builder.Build();
    SerializedFile file(ImageView(built.bytes.data(), built.bytes.size()));
    ASSERT_TRUE(file.Parse()) << file.Error();
    // A figure given in the case is worked out from the format by hand, so it would show a mistake
    // that the builder and the parser share; 0 falls back on the builder's own figure.
    EXPECT_EQ(file.TableOffset(), c.expectedTableOffset ? c.expectedTableOffset : built.tableOffset);
    EXPECT_EQ(file.ObjectCount(), c.expectedCount);
    for (uint32_t i = 0; i < c.expectedCount; ++i) {
        ObjectInfo info = file.ReadObjectInfo(i);
        Entry entry = ReadEntry(built.bytes, built.tableOffset, i);
        EXPECT_EQ(info.pathId, entry.pathId);
        EXPECT_EQ(info.byteStart, entry.byteStart);
        EXPECT_EQ(info.byteSize, entry.byteSize);
        EXPECT_EQ(info.typeId, entry.typeId);
    }
}

std::vector<TypeNode> NestedTree() {
    // Root with two children; the first has two of its own, one of which has one.
    return {{"Thing", "Base", -1, 0, 1, 0, 2},   {"Pair", "m_A", 8, 0, 1, 0, 2}, {"int", "first", 4, 0, 1, 0, 1},
            {"char", "deep", 1, 0, 1, 0, 0},     {"int", "second", 4, 0, 1, 0, 0}, {"float", "m_B", 4, 0, 1, 0, 0}};
}

FixtureObject NegativeObject() { return FixtureObject{77, -3, 114, Bytes(24, 0x44)}; }

// 20 header bytes, the engine version and its zero byte, platform, type count,
// reserved, object count.
uint32_t EmptyTypesTable(const std::string& engine) { return uint32_t(20 + engine.size() + 1 + 16); }

// EmptyTypesTable gives 44 for "3.5.0f5" and 37 for an empty version, so the table need not be
// aligned. A type adds 4 bytes for its id, and a node adds 24 bytes plus its two strings with
// their zero bytes: the nested tree gives 44 + 4 + 144 + 61 = 253.
const LayoutCase kLayouts[] = {
    {"no types", SerializedFileBuilder().AddObject(21, Bytes(8, 1)), EmptyTypesTable("3.5.0f5"), 1},
    {"no types, empty engine version", SerializedFileBuilder().EngineVersion("").AddObject(21, Bytes(8, 1)),
     EmptyTypesTable(""), 1},
    {"no types, longer engine version", SerializedFileBuilder().EngineVersion("4.7.2f1-extra"),
     EmptyTypesTable("4.7.2f1-extra"), 0},
    {"root without children is one node", SerializedFileBuilder().AddSimpleType(21, "Material", 1).AddObject(21, Bytes(4, 2)),
     EmptyTypesTable("3.5.0f5") + 4 + 14 + 24, 1},
    {"nested tree", SerializedFileBuilder().AddType(114, NestedTree()).AddObject(114, Bytes(12, 3)),
     EmptyTypesTable("3.5.0f5") + 4 + 6 * 24 + (6 + 5) + (5 + 4) + (4 + 6) + (5 + 5) + (4 + 7) + (6 + 4), 1},
    {"several trees", SerializedFileBuilder().AddSimpleType(28, "Texture2D", 24).AddSimpleType(49, "TextAsset", 13)
                          .AddObject(49, TextAssetData("a", "b")).AddObject(28, Bytes(80, 0)),
     0, 2},
    {"negative type id", SerializedFileBuilder().AddObject(NegativeObject()), EmptyTypesTable("3.5.0f5"), 1},
};

INSTANTIATE_TEST_SUITE_P(Layouts, TableLocation, testing::ValuesIn(kLayouts));

TEST(ObjectTable, NegativeTypeIdIsReadLikeAnyOther) {
    BuiltFile built = SerializedFileBuilder().AddObject(NegativeObject()).Build();
    SerializedFile file(ImageView(built.bytes.data(), built.bytes.size()));
    ASSERT_TRUE(file.Parse());
    ObjectInfo info = file.ReadObjectInfo(0);
    EXPECT_EQ(info.pathId, 77);
    EXPECT_EQ(info.typeId, -3);
    EXPECT_EQ(info.classId, 114);
    EXPECT_EQ(info.byteSize, 24u);
}

// ---- Broken files: the pack fails with a reason and nothing is read outside the file ----

class MalformedFile : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFile, FailsTheRebuild) {
    const MalformedCase& c = GetParam();
    // With replacement files present, a failure can also come while one of them is in use; the
    // last check then requires that the walk closed it.
    RebuildResult run = Rebuild(c.bytes, SampleReplacements());
    EXPECT_NE(run.result, 0);
    EXPECT_FALSE(run.error.empty());
    EXPECT_FALSE(run.replacementLeftOpen);
}

// gtest takes only letters, digits and underscores in these names and requires them to be unique,
// so two cases may not differ in punctuation alone: "a-b" and "a b" would both become a_b. The
// cast is needed because isalnum is undefined for negative char values.
std::string CaseName(const testing::TestParamInfo<MalformedCase>& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedFile, testing::ValuesIn(MalformedFiles()), CaseName);

TEST(MalformedFile, LastObjectEndingExactlyAtTheEndOfTheFileIsWhole) {
    BuiltFile built = SerializedFileBuilder().AddObject(21, Bytes(16, 7)).DataAlignment(16).Build();
    // Guards the premise: with padding after the object, its end would not be the end of the file
    // and the rebuild would say nothing about that limit.
    ASSERT_EQ(built.bytes.size(), built.dataOffset + 16u);
    RebuildResult run = Rebuild(built.bytes);
    EXPECT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(run.output == built.bytes);
}

}  // namespace
