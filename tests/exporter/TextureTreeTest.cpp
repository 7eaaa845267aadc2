// A later texture in a file that stores its type tree is read by the tree,
// not by its engine range's row: a tree with a field the row does not have
// is followed (the row would read that field as the width), and a tree with a
// field the reader cannot step over is refused, naming the field.
#include "AssetPaths.h"
#include "DdsHeader.h"
#include "ExportTestSupport.h"
#include "FileSystem.h"
#include "LaterTextures.h"
#include "PatchCheck.h"

#include <gtest/gtest.h>

namespace {
// Builds a one-texture asset file whose stored type tree may hold fields beyond the engine's usual
// ones, then plans its export, checks a replacement picture and packs it. TextureTree describes
// the fields and WithAfterName puts the matching bytes into the object, so the two must agree on
// place and size. Each row of Cases drives the same test body and says whether the tree is
// followed or refused. The order in that body matters: the plan and the check see the asset as
// first written, and packing comes last because it rewrites it.
const int32_t kAlign = 0x4000;
const std::string kEngine = "2021.3.13f1";

// Nodes stand in depth-first order and end with their count of direct children: the string has
// one, the array, which has two, its size and its data. A wrong count would give later nodes
// another parent.
std::vector<TypeNode> StringNodes(const std::string& name) {
    return {{"string", name, -1, 0, 1, kAlign, 1}, {"Array", "Array", -1, 1, 1, kAlign, 2},
            {"int", "size", 4, 0, 1, 0, 0},        {"char", "data", 1, 0, 1, 0, 0}};
}
TypeNode Leaf(const std::string& type, const std::string& name, int32_t size, int32_t flags = 0) {
    return {type, name, size, 0, 1, flags, 0};
}

// Texture2D as engine 2021.3 stores it, with the given fields after m_Name.
std::vector<TypeNode> TextureTree(const std::vector<std::vector<TypeNode>>& extra) {
    std::vector<std::vector<TypeNode>> fields = {StringNodes("m_Name")};
    fields.insert(fields.end(), extra.begin(), extra.end());
    const std::vector<std::vector<TypeNode>> rest = {
        {Leaf("int", "m_ForcedFallbackFormat", 4)}, {Leaf("bool", "m_DownscaleFallback", 1)},
        {Leaf("bool", "m_IsAlphaChannelOptional", 1, kAlign)}, {Leaf("int", "m_Width", 4)}, {Leaf("int", "m_Height", 4)},
        {Leaf("unsigned int", "m_CompleteImageSize", 4)}, {Leaf("int", "m_MipsStripped", 4)},
        {Leaf("int", "m_TextureFormat", 4)}, {Leaf("int", "m_MipCount", 4)}, {Leaf("bool", "m_IsReadable", 1)},
        {Leaf("bool", "m_IsPreProcessed", 1)}, {Leaf("bool", "m_IgnoreMasterTextureLimit", 1)},
        {Leaf("bool", "m_StreamingMipmaps", 1, kAlign)}, {Leaf("int", "m_StreamingMipmapsPriority", 4, kAlign)},
        {Leaf("int", "m_ImageCount", 4)}, {Leaf("int", "m_TextureDimension", 4)},
        {{"GLTextureSettings", "m_TextureSettings", 24, 0, 1, 0, 6}, Leaf("int", "m_FilterMode", 4),
         Leaf("int", "m_Aniso", 4), Leaf("float", "m_MipBias", 4), Leaf("int", "m_WrapU", 4), Leaf("int", "m_WrapV", 4),
         Leaf("int", "m_WrapW", 4)},
        {Leaf("int", "m_LightmapFormat", 4)}, {Leaf("int", "m_ColorSpace", 4)},
        {{"vector", "m_PlatformBlob", -1, 0, 1, kAlign, 1}, {"Array", "Array", -1, 1, 1, 0, 2}, Leaf("int", "size", 4),
         Leaf("UInt8", "data", 1)},
        {{"TypelessData", "image data", -1, 1, 1, kAlign, 2}, Leaf("int", "size", 4), Leaf("UInt8", "data", 1)},
    };
    fields.insert(fields.end(), rest.begin(), rest.end());
    std::vector<TypeNode> stream = {{"StreamingInfo", "m_StreamData", -1, 0, 1, 0, 3}, Leaf("UInt64", "offset", 8),
                                    Leaf("unsigned int", "size", 4)};
    for (const TypeNode& n : StringNodes("path")) stream.push_back(n);
    fields.push_back(stream);
    // The root counts fields, not nodes, so it is made after the last field is added: 23 without
    // extra fields (m_Name, the 21 of rest and m_StreamData), 25 in the case that adds a flag and
    // a 64-bit field.
    std::vector<TypeNode> tree = {{"Texture2D", "Base", -1, 0, 1, 0, uint32_t(fields.size())}};
    for (const std::vector<TypeNode>& field : fields) tree.insert(tree.end(), field.begin(), field.end());
    return tree;
}

LaterTexture Picture(uint8_t fill) {
    LaterTexture t;
    t.name = "logo";
    t.width = 4;
    t.height = 2;
    t.format = 4;  // RGBA32
    t.pixels = Bytes(4 * 2 * 4, fill);
    return t;
}

// The 2021.3 object with extra bytes after its name, as the tree has them.
Bytes WithAfterName(const Bytes& object, const Bytes& extra) {
    // A four-byte length and the four letters end at byte 8, already a multiple of four, so no
    // padding follows. Another name in Picture needs another offset here.
    const size_t nameField = 4 + 4;  // "logo"
    Bytes out(object.begin(), object.begin() + nameField);
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), object.begin() + nameField, object.end());
    return out;
}

// extraFields and extraBytes describe the same stretch of the object, once as nodes and once as
// stored bytes, padding included. refusal must not be null, since the test reads its first
// character.
struct TreeCase {
    const char* what;
    std::vector<std::vector<TypeNode>> extraFields;  // after m_Name
    Bytes extraBytes;
    const char* refusal;  // empty where the tree is followed
};

// The flag is one byte with kAlign, so three zero bytes pad it before the eight of the 64-bit
// field, 12 in all. The array is empty, just a zero size, so its refusal cannot hang on any
// elements.
std::vector<TreeCase> Cases() {
    return {
        {"as the engine's row", {}, {}, ""},
        {"a field the row does not have", {{Leaf("int", "m_Quality", 4)}}, {0x10, 0, 0, 0}, ""},
        {"a flag and a 64-bit field the row does not have",
         {{Leaf("bool", "m_Crunched", 1, kAlign)}, {Leaf("SInt64", "m_Hash", 8)}},
         {1, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9}, ""},
        {"an array of integers",
         {{{"vector", "m_Levels", -1, 0, 1, 0, 1}, {"Array", "Array", -1, 1, 1, 0, 2}, Leaf("int", "size", 4),
           Leaf("int", "data", 4)}},
         {0, 0, 0, 0}, "m_Levels"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in TreeCase's namespace;
// failures then show the case's words.
void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.what; }

class TextureByTree : public testing::TestWithParam<TreeCase> {};

TEST_P(TextureByTree, IsReadAndPackedByItsTree) {
    const TreeCase& c = GetParam();
    SerializedFileBuilder builder;
    builder.FormatVersion(22).EngineVersion(kEngine).TypeTrees(true).AddType(28, TextureTree(c.extraFields));
    const Bytes stored = WithAfterName(LaterTextureObject(kEngine, Picture(0x11)), c.extraBytes);
    builder.AddObject(FixtureObject{1, 28, 28, stored});
    TempFolder temp("texture-tree");
    const std::string asset = temp.File("sharedassets0.assets");
    const Bytes original = builder.Build().bytes;
    WriteFileBytes(asset, original);

    const std::vector<ObjectPlan> plans = PlansOf(original);
    ASSERT_EQ(plans.size(), 1u);
    const bool refused = *c.refusal != 0;
    if (refused) {
        EXPECT_EQ(plans[0].verdict, Verdict::NotWritten);
        EXPECT_NE(std::string(plans[0].note).find(c.refusal), std::string::npos) << plans[0].note.GetString();
    } else {
        EXPECT_EQ(plans[0].verdict, Verdict::Exact) << plans[0].note.GetString();
        EXPECT_EQ(plans[0].texture.width, 4u);
        EXPECT_EQ(plans[0].texture.height, 2u);
        EXPECT_EQ(std::string(plans[0].fileName), "0_logo.dds");
    }

    // A new picture of another size: the fields set where the tree has them.
    LaterTexture bigger = Picture(0x5A);
    bigger.width = 8;
    // The height stays 2, so the pixels take 64 bytes, twice the old 32, and the packed object
    // must grow.
    bigger.pixels.assign(8 * 2 * 4, 0x5A);
    DdsPixelFormat format;
    DdsPixelFormatFor(4, format);
    Bytes dds = BuildDdsHeader(format, 8, 2, 1);
    dds.insert(dds.end(), bigger.pixels.begin(), bigger.pixels.end());
    ASSERT_TRUE(CreateFolder((asset + "_unpak").c_str()));
    WriteFileBytes(asset + "_unpak/0_logo.dds", dds);
    CheckResult checked = PatchCheck(asset.c_str(), DeriveAssetPaths(asset.c_str()).unpakFolder).Run();
    bool error = false;
    for (const CheckFinding& finding : checked.findings) {
        if (finding.status != CheckStatus::Error) continue;
        error = true;
        // An error on a followed tree is searched for a question mark, which normally fails and so
        // prints the reason; the comparison of error with refused below fails in any event.
        EXPECT_NE(std::string(finding.reason).find(refused ? c.refusal : "?"), std::string::npos)
            << finding.reason.GetString();
    }
    EXPECT_EQ(error, refused);
    EXPECT_EQ(PackWithRepacker(asset) == 0, !refused);
    if (refused) {
        EXPECT_TRUE(ReadFileBytes(asset) == original);
        return;
    }
    // The expected object is built afresh for the bigger picture, with the extra bytes unchanged
    // after the name, so packing may not disturb them.
    EXPECT_TRUE(ObjectBytes(ReadFileBytes(asset), 0) == WithAfterName(LaterTextureObject(kEngine, bigger), c.extraBytes));
}

// Test names may hold only letters, digits and underscores, so the index names the cases, case0 to
// case3, instead of what, which has spaces.
INSTANTIATE_TEST_SUITE_P(Table, TextureByTree, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<TreeCase>& info) { return "case" + std::to_string(info.index); });
}  // namespace
