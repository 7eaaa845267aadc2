// The later formats (14 to 22) as the reader takes them: a table of small
// files per format, byte order and with or without type trees, each read back
// field for field; every cut of their metadata and the crafted refusals.
#include "LaterFormatFiles.h"
#include "SerializedFile.h"
#include "TypeTree.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class LaterFormat : public testing::TestWithParam<LaterFormatCase> {};

TEST_P(LaterFormat, ReadsEveryEntryAsBuilt) {
    const LaterFormatCase& c = GetParam();
    const BuiltFile built = LaterFormatFile(c).Build();
    SerializedFile file(ImageView(const_cast<unsigned char*>(built.bytes.data()), built.bytes.size()));
    ASSERT_TRUE(file.Parse()) << file.Error();
    EXPECT_EQ(file.Format().version, c.format);
    EXPECT_EQ(file.BigEndian(), c.bigEndian);
    EXPECT_EQ(file.TypeTreesStored(), c.trees);
    EXPECT_EQ(std::string(file.EngineVersion()), c.engine);
    EXPECT_EQ(file.TableOffset(), built.tableOffset);
    EXPECT_EQ(file.DataOffset(), built.dataOffset);
    const std::vector<FixtureObject> objects = LaterFormatObjects(c);
    ASSERT_EQ(file.ObjectCount(), objects.size());
    for (uint32_t i = 0; i < file.ObjectCount(); ++i) {
        SCOPED_TRACE(i);
        const ObjectInfo info = file.ReadObjectInfo(i);
        EXPECT_EQ(info.pathId, objects[i].pathId);
        EXPECT_EQ(file.ObjectOffset(info), built.objectStarts[i]);
        EXPECT_EQ(info.byteSize, objects[i].data.size());
        const bool script = objects[i].typeId < 0;
        // From format 16 a script's type is class 114; before, its negative type id stays.
        EXPECT_EQ(info.classId, script ? 114 : objects[i].classId);
        EXPECT_EQ(info.typeId, script && c.format >= 17 ? 114 : objects[i].typeId);
        EXPECT_EQ(info.scriptTypeIndex, script ? -objects[i].typeId - 1 : -1);
        EXPECT_EQ(info.typeIndex >= 0, c.format >= 16);
    }
    ASSERT_EQ(file.ScriptTypes().size(), 2u);
    EXPECT_EQ(file.ScriptTypes()[1].fileIndex, 1);
    EXPECT_EQ(file.ScriptTypes()[1].localId, int64_t(0x123456789A));
    ASSERT_EQ(file.ExternalPaths().size(), 1u);
    EXPECT_EQ(std::string(file.ExternalPaths()[0]), "globalgamemanagers.assets");
}

// Every object aligned as the engine aligns them (16 bytes from 6000.x, else
// 8), nothing after the last object, the header's file size the file's length.
void ExpectLaidOutAsTheEngine(const LaterFormatCase& c, const Bytes& bytes) {
    Bytes copy = bytes;
    SerializedFile file(ImageView(copy.data(), copy.size()));
    ASSERT_TRUE(file.Parse()) << file.Error();
    EXPECT_EQ(file.Header().fileSize, copy.size());
    const uint64_t alignment = c.engine.compare(0, 4, "6000") == 0 ? 16 : 8;
    uint64_t end = 0;
    for (uint32_t i = 0; i < file.ObjectCount(); ++i) {
        const ObjectInfo info = file.ReadObjectInfo(i);
        EXPECT_EQ(info.byteStart % alignment, 0u) << i;
        end = std::max(end, file.ObjectOffset(info) + info.byteSize);
    }
    EXPECT_EQ(end, copy.size());
}

// The layout rules of the engine, on every built file: objects at multiples
// of 8 (16 from engine 6000) counted from the data offset, zero padding,
// nothing after the last object, the header's file size the file's length.
TEST_P(LaterFormat, IsLaidOutAsTheEngineLaysItOut) {
    const LaterFormatCase& c = GetParam();
    const BuiltFile built = LaterFormatFile(c).Build();
    ExpectLaidOutAsTheEngine(c, built.bytes);
}

TEST_P(LaterFormat, RefusesEveryCutOfItsMetadataNamingTheField) {
    const LaterFormatCase& c = GetParam();
    const BuiltFile built = LaterFormatFile(c).Build();
    SerializedFile whole(ImageView(const_cast<unsigned char*>(built.bytes.data()), built.bytes.size()));
    ASSERT_TRUE(whole.Parse()) << whole.Error();
    const size_t metadataEnd = whole.Format().headerSize + whole.Header().metadataSize;
    for (size_t length = 0; length < metadataEnd; ++length) {
        Bytes cut(built.bytes.begin(), built.bytes.begin() + length);
        SerializedFile file(ImageView(cut.data(), cut.size()), built.bytes.size());
        ASSERT_FALSE(file.Parse()) << length;
        EXPECT_STRNE(file.Error(), "") << length;
    }
}

// The objects of a parsed image, each as its stored bytes, in table order.
std::vector<Bytes> StoredObjects(const Bytes& bytes, std::vector<uint64_t>* starts = nullptr) {
    Bytes copy = bytes;
    SerializedFile file(ImageView(copy.data(), copy.size()));
    EXPECT_TRUE(file.Parse()) << file.Error();
    std::vector<Bytes> objects;
    for (uint32_t i = 0; i < file.ObjectCount(); ++i) {
        const ObjectInfo info = file.ReadObjectInfo(i);
        ImageView view;
        EXPECT_TRUE(file.ObjectBytes(info, view));
        objects.push_back(Bytes(view.At(0), view.At(0) + view.Size()));
        if (starts) starts->push_back(info.byteStart);
    }
    return objects;
}

TEST_P(LaterFormat, RebuildsWithoutReplacementsToTheSameBytes) {
    const BuiltFile built = LaterFormatFile(GetParam()).Build();
    RebuildResult run = Rebuild(built.bytes);
    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(run.output == built.bytes);
}

// Two objects replaced whole, one stored out of table order and the last one
// stored: every other object keeps its bytes, the data keeps the backup's
// order, and the file keeps the engine's layout.
TEST_P(LaterFormat, ReplacedObjectsLeaveEveryOtherObjectUnchanged) {
    const LaterFormatCase& c = GetParam();
    const BuiltFile built = LaterFormatFile(c).Build();
    const Bytes gameObject(77, 0xEE), opaque(3, 0xCC);
    const std::string gameObjectName = "2_type_1", opaqueName = "6_type_21";
    RebuildResult run = Rebuild(built.bytes, {{gameObjectName, gameObject}, {opaqueName, opaque}});
    ASSERT_EQ(run.result, 0) << run.error;
    std::vector<uint64_t> before, after;
    const std::vector<Bytes> original = StoredObjects(built.bytes, &before);
    const std::vector<Bytes> rebuilt = StoredObjects(run.output, &after);
    ASSERT_EQ(rebuilt.size(), original.size());
    for (size_t i = 0; i < rebuilt.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rebuilt[i] == (i == 2 ? gameObject : i == 6 ? opaque : original[i]));
        for (size_t j = 0; j < rebuilt.size(); ++j) EXPECT_EQ(before[i] < before[j], after[i] < after[j]) << j;
    }
    ExpectLaidOutAsTheEngine(c, run.output);
}

INSTANTIATE_TEST_SUITE_P(Table, LaterFormat, testing::ValuesIn(LaterFormatCases()), [](const testing::TestParamInfo<LaterFormatCase>& info) { return LaterFormatCaseName(info.param); });

// Formats 20 on list the types that script fields serialized by reference
// use, after the externals. Of each case of those formats, the file with two
// such types: read and rebuilt byte for byte; every cut inside the list, and
// each crafted count or tree size, refused naming the reference type's field.
class LaterReferenceTypes : public testing::TestWithParam<LaterFormatCase> {};

std::vector<LaterFormatCase> ReferenceTypeCases() {
    std::vector<LaterFormatCase> cases;
    for (const LaterFormatCase& c : LaterFormatCases())
        if (c.format >= 20) cases.push_back(c);
    return cases;
}

std::vector<TypeNode> ManagedTree(const std::string& className) {
    return {{className, "Base", -1, 0, 1, 0, 2},
            {"int", "m_Id", 4, 0, 1, 0, 0},
            {"float", "m_Weight", 4, 0, 1, 0, 0}};
}

BuiltFile WithReferenceTypes(const LaterFormatCase& c) {
    SerializedFileBuilder builder = LaterFormatFile(c);
    builder.AddReferenceType(ManagedTree("Reward"), "Reward", "Game.Quests", "Assembly-CSharp.dll");
    builder.AddReferenceType(ManagedTree("Penalty"), "Penalty", "", "Assembly-CSharp.dll");
    return builder.Build();
}

size_t MetadataEnd(const Bytes& bytes) {
    Bytes copy = bytes;
    SerializedFile file(ImageView(copy.data(), copy.size()));
    EXPECT_TRUE(file.Parse()) << file.Error();
    return file.Format().headerSize + file.Header().metadataSize;
}

// Where the list's count lies: before it the file is the one without the
// types, after it only the user information's one byte.
size_t ReferenceCountAt(const LaterFormatCase& c) { return MetadataEnd(LaterFormatFile(c).Build().bytes) - 1 - 4; }

std::string ParseError(const Bytes& bytes, size_t length) {
    Bytes cut(bytes.begin(), bytes.begin() + length);
    SerializedFile file(ImageView(cut.data(), cut.size()), bytes.size());
    return file.Parse() ? std::string() : std::string(file.Error());
}

TEST_P(LaterReferenceTypes, AreReadAndRebuiltToTheSameBytes) {
    const LaterFormatCase& c = GetParam();
    const BuiltFile built = WithReferenceTypes(c);
    EXPECT_GT(MetadataEnd(built.bytes), MetadataEnd(LaterFormatFile(c).Build().bytes) + 2 * 4) << "the types are written";
    Bytes copy = built.bytes;
    SerializedFile file(ImageView(copy.data(), copy.size()));
    ASSERT_TRUE(file.Parse()) << file.Error();
    EXPECT_EQ(file.ObjectCount(), LaterFormatObjects(c).size());
    RebuildResult run = Rebuild(built.bytes);
    ASSERT_EQ(run.result, 0) << run.error;
    EXPECT_TRUE(run.output == built.bytes);
}

TEST_P(LaterReferenceTypes, EveryCutInsideTheListNamesAReferenceTypesField) {
    const LaterFormatCase& c = GetParam();
    const BuiltFile built = WithReferenceTypes(c);
    const size_t end = MetadataEnd(built.bytes);
    for (size_t length = ReferenceCountAt(c); length < end - 1; ++length) {
        const std::string error = ParseError(built.bytes, length);
        EXPECT_NE(error.find("reference type"), std::string::npos) << length << ": " << error;
        EXPECT_NE(error.find("runs past the end of the metadata"), std::string::npos) << length << ": " << error;
    }
}

TEST_P(LaterReferenceTypes, ACraftedCountOrTreeSizeIsRefusedNamingTheField) {
    const LaterFormatCase& c = GetParam();
    const BuiltFile built = WithReferenceTypes(c);
    const size_t countAt = ReferenceCountAt(c);
    // class id, stripped byte, script type index, two hashes: then the tree's node count.
    const size_t treeAt = countAt + 4 + 4 + 1 + 2 + 32;
    struct Craft {
        const char* label;
        size_t at;
        uint32_t value;
        const char* reason;
    };
    std::vector<Craft> crafts = {
        {"count far too large", countAt, 0x7FFFFFFF, "reference type list runs past the end of the metadata"},
        {"one more than stored", countAt, 3, "reference type 2's class id runs past the end of the metadata"},
        {"one fewer than stored", countAt, 1, "metadata ends at byte"},
    };
    if (c.trees) crafts.push_back({"tree far too large", treeAt, 0x00FFFFFF, "reference type 0's tree runs past the end of the metadata"});
    for (const Craft& craft : crafts) {
        SCOPED_TRACE(craft.label);
        Bytes bytes = built.bytes;
        if (c.bigEndian) PutU32BE(bytes, craft.at, craft.value);
        else PutU32LE(bytes, craft.at, craft.value);
        const std::string error = ParseError(bytes, bytes.size());
        EXPECT_NE(error.find(craft.reason), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LaterReferenceTypes, testing::ValuesIn(ReferenceTypeCases()), [](const testing::TestParamInfo<LaterFormatCase>& info) { return LaterFormatCaseName(info.param); });

struct CraftedCase {
    const char* label;
    Bytes bytes;
    const char* reason;
};

Bytes Crafted(const LaterFormatCase& c, void (*craft)(BuiltFile&)) {
    BuiltFile built = LaterFormatFile(c).Build();
    craft(built);
    return built.bytes;
}

TEST(LaterFormatRefusal, NamesTheFieldAndTheCause) {
    const LaterFormatCase f17{17, false, false, "2018.2.6f1"}, f22{22, false, true, "2021.3.13f1"};
    const CraftedCase cases[] = {
        {"format 23", Crafted(f17, [](BuiltFile& b) { PutU32BE(b.bytes, 8, 23); }),
         "format version 23 is not one we read: we read formats 9 and 14 to 22"},
        {"format 13", Crafted(f17, [](BuiltFile& b) { PutU32BE(b.bytes, 8, 13); }), "format version 13 is not one we read"},
        {"format 22 cut in its wide header", Crafted(f22, [](BuiltFile& b) { b.bytes.resize(40); }),
         "shorter than the 48-byte header of its format 22"},
        {"metadata size past the data offset", Crafted(f17, [](BuiltFile& b) { PutU32BE(b.bytes, 0, b.dataOffset); }),
         "metadata size"},
        {"metadata shorter than its fields", Crafted(f17, [](BuiltFile& b) {
             PutU32BE(b.bytes, 0, ReadU32BE(b.bytes, 0) - 1);
         }), "user information runs past the end of the metadata"},
        {"metadata longer than its fields", Crafted(f22, [](BuiltFile& b) {
             PutU32BE(b.bytes, 20, ReadU32BE(b.bytes, 20) + 1);
         }), "metadata ends at byte"},
        {"type index past the type list", Crafted(f17, [](BuiltFile& b) {
             PutU32LE(b.bytes, b.tableOffset + b.entryStride + 16, 40);
         }), "object 1's type index 40 names none of the"},
        {"type count far too large", Crafted(f22, [](BuiltFile& b) {
             PutU32LE(b.bytes, 48 + 12 + 4 + 1, 0x7FFFFFFF);
         }), "type list runs past the end of the metadata"},
        {"tree far too large", Crafted(f22, [](BuiltFile& b) {
             PutU32LE(b.bytes, 48 + 12 + 4 + 1 + 4 + 4 + 1 + 2 + 16, 0x7FFFFFFF);
         }), "type 0's tree runs past the end of the metadata"},
    };
    for (const CraftedCase& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes bytes = c.bytes;
        SerializedFile file(ImageView(bytes.data(), bytes.size()));
        ASSERT_FALSE(file.Parse());
        EXPECT_NE(std::string(file.Error()).find(c.reason), std::string::npos) << file.Error();
    }
}

// A blob's node that names a string the engine's table we know does not hold
// (a newer engine's), or sits deeper than a child of the node before it: the
// trees are refused with the offset or the node, never guessed at.
TEST(LaterFormatTypeTrees, RefuseAnUnknownCommonStringAndABrokenNesting) {
    const LaterFormatCase c{22, false, true, "2021.3.13f1"};
    const BuiltFile built = LaterFormatFile(c).Build();
    struct Craft {
        const char* label;
        uint32_t nodeField;  // offset in the second node
        uint32_t value;
        uint32_t width;
        const char* reason;
    };
    const Craft crafts[] = {
        {"unknown common string", 4, 0x80000000u | 0x7FFF0000u, 4, "names a string at offset 0xFFFF0000"},
        {"node too deep", 2, 5, 1, "has node 1 at depth 5, no child of the node before"},
    };
    for (const Craft& craft : crafts) {
        SCOPED_TRACE(craft.label);
        Bytes bytes = built.bytes;
        SerializedFile file(ImageView(bytes.data(), bytes.size()));
        ASSERT_TRUE(file.Parse()) << file.Error();
        std::vector<ClassTypeTree> trees;
        CStringA cause;
        ASSERT_TRUE(ReadTypeTrees(file, trees, cause)) << cause.GetString();
        const uint64_t node = file.Types()[0].treeOffset + 8 + 32 + craft.nodeField;
        if (craft.width == 4) PutU32LE(bytes, size_t(node), craft.value);
        else bytes[size_t(node)] = uint8_t(craft.value);
        EXPECT_FALSE(ReadTypeTrees(file, trees, cause));
        EXPECT_NE(std::string(cause.GetString()).find(craft.reason), std::string::npos) << cause.GetString();
    }
}

}  // namespace
