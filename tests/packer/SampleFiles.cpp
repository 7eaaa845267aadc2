// The sample asset file and the table of broken files that both test programs use.
#include "TestSupport.h"

namespace {
// Engine version "3.5.0f5" and its zero byte end at 28; platform, type count, class id follow.
const size_t kTypeCountOffset = 32;
const size_t kFirstNodeOffset = 40;

// Two types and three objects, the last of which ends exactly at the end of the file.
BuiltFile BaseFile() {
    // The 13-byte object is followed by padding, while the 16-byte one needs none, which is what
    // lets it end the file.
    return SerializedFileBuilder()
        .AddSimpleType(49, "TextAsset", 3)
        .AddSimpleType(21, "Material", 2)
        .AddObject(49, TextAssetData("a", "text"))
        .AddObject(21, Bytes(13, 0x21))
        .AddObject(21, Bytes(16, 0x22))
        .DataAlignment(16)
        .Build();
}

// The file cut to n bytes, its data area said to begin no later than the cut.
Bytes CutAt(const BuiltFile& built, size_t n) {
    // n must not exceed the file's size, since the end iterator is not checked.
    Bytes bytes(built.bytes.begin(), built.bytes.begin() + n);
    // The data offset is the big-endian word at 12. Lowering it to the cut keeps it inside the
    // shortened file, so the truncated structure is the defect under test. Below 16 bytes that
    // word is itself cut and cannot be written.
    if (n >= 16) PutU32BE(bytes, 12, uint32_t(n < built.dataOffset ? n : built.dataOffset));
    return bytes;
}

// Changes one little-endian word in a copy, for figures in the metadata and the object table; the
// base stays intact for the next case.
Bytes WithU32LE(const BuiltFile& built, size_t offset, uint32_t value) {
    Bytes bytes = built.bytes;
    PutU32LE(bytes, offset, value);
    return bytes;
}

// The same for header words, which are big-endian.
Bytes WithU32BE(const BuiltFile& built, size_t offset, uint32_t value) {
    Bytes bytes = built.bytes;
    PutU32BE(bytes, offset, value);
    return bytes;
}
}  // namespace

std::vector<MalformedCase> MalformedFiles() {
    const BuiltFile base = BaseFile();
    // The object count is the word directly before the first table entry.
    const size_t countOffset = base.tableOffset - 4;
    // Entries take 20 bytes, so the third begins 40 bytes into the table. Its start is at +4 and
    // its size at +8; a size of 17 in place of 16 therefore overruns the file by a single byte.
    const size_t lastEntry = base.tableOffset + 2 * 20;
    const uint32_t lastStart = ReadU32LE(base.bytes, lastEntry + 4);
    // Division rounds down, so this many entries fit before the data and one more must cross the
    // data offset.
    const uint32_t tableFits = (base.dataOffset - base.tableOffset) / 20;
    // "TextAsset\0Base\0" then the six fields; childCount is the last of them.
    const size_t firstChildCount = kFirstNodeOffset + 15 + 20;

    // 20 header bytes and the seven characters of "3.5.0f5" make 27; the terminating zero would be
    // the next byte.
    Bytes engineWithoutNul(base.bytes.begin(), base.bytes.begin() + 27);
    PutU32BE(engineWithoutNul, 12, 27);

    return {
        {"empty file", Bytes()},
        {"header cut", CutAt(base, 19)},
        {"engine version without its zero byte", engineWithoutNul},
        {"type count cut", CutAt(base, kTypeCountOffset + 2)},
        {"type tree cut in a name", CutAt(base, kFirstNodeOffset + 3)},
        {"type tree cut in a node's fields", CutAt(base, kFirstNodeOffset + 15 + 10)},
        {"type tree cut after its root", CutAt(base, kFirstNodeOffset + 15 + 24)},
        {"type count far too large", WithU32LE(base, kTypeCountOffset, 0xFFFFFFFFu)},
        {"child count far too large", WithU32LE(base, firstChildCount, 0xFFFFFFFFu)},
        {"object count far too large", WithU32LE(base, countOffset, 0xFFFFFFFFu)},
        {"object table one entry past the data offset", WithU32LE(base, countOffset, tableFits + 1)},
        {"object count cut", CutAt(base, countOffset + 2)},
        {"data offset one past the end", WithU32BE(base, 12, uint32_t(base.bytes.size() + 1))},
        {"data offset far past the end", WithU32BE(base, 12, 0xFFFFFFF0u)},
        {"object one byte past the end", WithU32LE(base, lastEntry + 8, 17)},
        {"object start past the end", WithU32LE(base, lastEntry + 4, lastStart + 8)},
        {"object start far past the end", WithU32LE(base, lastEntry + 4, 0xFFFFFFF8u)},
        {"object size far past the end", WithU32LE(base, lastEntry + 8, 0xFFFFFFFFu)},
        {"object start and size that wrap in 32 bits", [&] {
             // The true end is 0x100000010, but a 32-bit sum wraps to 0x10 and would pass for a
             // position inside the data area.
             Bytes bytes = WithU32LE(base, lastEntry + 4, 0x80000000u);
             PutU32LE(bytes, lastEntry + 8, 0x80000010u);
             return bytes;
         }()},
    };
}

BuiltFile SampleAssetFile() { return SampleAssetFileBuilder().Build(); }

// Handing out the builder unbuilt lets a test add to the sample before calling Build.
SerializedFileBuilder SampleAssetFileBuilder() {
    return SerializedFileBuilder()
        .AddSimpleType(49, "TextAsset", 13)
        .AddSimpleType(28, "Texture2D", 24)
        .AddObject(49, TextAssetData("common", "ID;EN\r\nold;text\r\n"))
        .AddObject(28, TextureData("InGamePopup", 2, 1, 5, Bytes{1, 2, 3, 4, 5, 6, 7, 8}))
        .AddObject(48, ShaderData("Diffuse", "Shader {}"))
        .AddObject(128, FontData("Arial", Bytes(20, 0x80)))
        .AddObject(21, Bytes(13, 0x21))
        .AddObject(-3, TextBoxData("hello"))
        .AddObject(-3, Bytes(24, 0x33));
}

// Numbered names start with the zero-based table position: 4_type_21 belongs to the fifth object,
// whose type is 21. The shader and the font have no entry here.
Replacements SampleReplacements() {
    return {
        {"0_common.xml", ToBytes("\xEF\xBB\xBFID;EN\r\nnew;text\r\n")},
        {"1_InGamePopup.dds", DdsFile(1, 2, Bytes{8, 7, 6, 5, 4, 3, 2, 1})},
        {"4_type_21", ToBytes("whole")},
        {"txt.txtbox", ToBytes("\xEF\xBB\xBFnew box[3d12345678")},
    };
}
