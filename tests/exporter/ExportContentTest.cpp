// The bytes of the files the export writes, which objects it writes, and its
// refusal of damaged files.
#include "DdsHeader.h"
#include "ExportTestSupport.h"
#include "Exporter.h"
#include "MemorySink.h"

#include <gtest/gtest.h>

namespace {
// A failed export is reported but does not end the test, because gtest's fatal checks cannot be
// used in a function that returns a value. The caller then gets whatever was written up to that
// point.
std::map<std::string, Bytes> ExportToMemory(const Bytes& file, const ExportOptions& options = ExportOptions()) {
    MemorySink sink;
    ExportReport report;
    EXPECT_EQ(ExportBytes(file, options, sink, report), 0) << report.error.Text().GetString();
    return sink.files;
}

// The single object has index 0, hence the "0_" in front of the file names expected below.
Bytes OneObjectFile(int32_t typeId, const Bytes& data) {
    return SerializedFileBuilder().AddObject(typeId, data).Build().bytes;
}

// A missing file fails the test and gives empty bytes, so the caller's comparison can still run.
// Further files in the map are not looked at.
Bytes Only(const std::map<std::string, Bytes>& files, const std::string& name) {
    auto it = files.find(name);
    if (it == files.end()) {
        ADD_FAILURE() << "no file " << name;
        return Bytes();
    }
    return Bytes(it->second.begin(), it->second.end());
}

// The names come in the map's byte order, not by index: "10_dxt.dds" stands before
// "1_InGamePopup.dds" because '0' sorts before '_'.
std::vector<std::string> Names(const std::map<std::string, Bytes>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.first);
    return names;
}

// The sample mixes CR LF with a lone LF, so any change of line ends on the way to the file would
// show.
TEST(ExportContent, TextFilesHoldTheStoredText) {
    const std::string text = "ID;EN\r\n1;Yes\n";
    EXPECT_EQ(Only(ExportToMemory(OneObjectFile(49, TextAssetData("common", text))), "0_common.xml"), Text(text));
    // The repacker drops one leading mark from an .xml file, so a stored one gets another in front.
    const std::string marked = "\xEF\xBB\xBFID;EN";
    EXPECT_EQ(Only(ExportToMemory(OneObjectFile(49, TextAssetData("m", marked))), "0_m.xml"), Text("\xEF\xBB\xBF" + marked));
    // Shader code keeps every byte, so its file does too.
    EXPECT_EQ(Only(ExportToMemory(OneObjectFile(48, ShaderData("s", marked))), "0_s.code"), Text(marked));
    // Fields after the path name stay in the object; the file holds the text alone.
    const Bytes further = Concat({ShaderData("s", "code"), U32(0), Bytes{1, 0, 0, 0}});
    EXPECT_EQ(Only(ExportToMemory(OneObjectFile(48, further)), "0_s.code"), Text("code"));
}

TEST(ExportContent, FontFileHoldsTheBytesAfterTheKeptOnes) {
    // A length that is not a multiple of 4 shows up any padding written along with the font.
    Bytes rest = CountingBytes(37);
    EXPECT_EQ(Only(ExportToMemory(OneObjectFile(128, FontData("Arial", rest))), "0_Arial.font"), rest);
}

// One stored texture and the header and pixels expected for it. The expected values are written
// out instead of computed, so the test does not repeat the exporter's own arithmetic. The masks
// are in the order red, green, blue, alpha.
struct DdsCase {
    int32_t format;
    uint32_t width, height;
    bool mipMap;
    Bytes pixels;          // as stored
    Bytes filePixels;      // as the DDS file must hold them
    uint32_t pixelFlags;
    const char* fourCC;    // "" for none
    uint32_t bitCount;
    uint32_t masks[4];
    // Bytes per row for plain pixels, as 2 pixels of 24 bits make 6; for block-compressed formats
    // the size of the first level, as 8x8 in DXT1 is four blocks of 8 bytes, 32.
    uint32_t pitchOrLinearSize;
    uint32_t mipCount;     // 0: no mip-map count
};

// Built on first use inside the function, because the test suite is instantiated from a static
// initializer that already asks for the size. Formats 3 and 5 are stored in the reverse of the
// file's byte order, so each pixel is turned round: AA BB CC becomes CC BB AA, and 1 2 3 4 becomes
// 4 3 2 1. Format 4 keeps its bytes and has its masks describe them instead, with red in the
// lowest byte.
const std::vector<DdsCase>& DdsCases() {
    static const std::vector<DdsCase> cases = {
        {3, 2, 1, false, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}, {0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD}, 0x40, "", 24,
         {0xFF0000, 0xFF00, 0xFF, 0}, 6, 0},
        {5, 2, 1, false, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}, 0x41, "", 32,
         {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, 8, 0},
        {4, 2, 1, false, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, 0x41, "", 32,
         {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, 8, 0},
        {1, 3, 1, false, {9, 8, 7}, {9, 8, 7}, 0x2, "", 8, {0, 0, 0, 0xFF}, 3, 0},
        {2, 1, 1, false, {0x34, 0x12}, {0x34, 0x12}, 0x41, "", 16, {0x0F00, 0x00F0, 0x000F, 0xF000}, 2, 0},
        {7, 1, 1, false, {0x00, 0xF8}, {0x00, 0xF8}, 0x40, "", 16, {0xF800, 0x07E0, 0x001F, 0}, 2, 0},
        {10, 8, 8, false, CountingBytes(32), CountingBytes(32), 0x4, "DXT1", 0, {0, 0, 0, 0}, 32, 0},
        {12, 4, 4, false, CountingBytes(16), CountingBytes(16), 0x4, "DXT5", 0, {0, 0, 0, 0}, 16, 0},
        // Mip levels down to 1x1: 8x8, 4x4, 2x2 and 1x1 blocks of 8 bytes.
        {10, 8, 8, true, CountingBytes(56), CountingBytes(56), 0x4, "DXT1", 0, {0, 0, 0, 0}, 32, 4},
        // 4x4, 2x2 and 1x1 pixels of 4 bytes.
        {4, 4, 4, true, CountingBytes(84), CountingBytes(84), 0x41, "", 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}, 16, 3},
        // An incomplete last group stays as it is, as the repacker leaves it.
        {3, 1, 1, false, {1, 2, 3, 4}, {3, 2, 1, 4}, 0x40, "", 24, {0xFF0000, 0xFF00, 0xFF, 0}, 3, 0},
    };
    return cases;
}

// The parameter is an index into DdsCases(), so the number in a failing test's name leads to its
// row.
class DdsTable : public ::testing::TestWithParam<size_t> {};

TEST_P(DdsTable, HeaderDescribesTheStoredFormat) {
    const DdsCase& c = DdsCases()[GetParam()];
    Bytes file = OneObjectFile(28, TextureData("t", c.width, c.height, c.format, c.pixels, c.mipMap));
    Bytes dds = Only(ExportToMemory(file), "0_t.dds");
    // 128 is the 4-byte "DDS " mark plus the header of 124 bytes. The check is fatal because the
    // fixed offsets below rely on that length.
    ASSERT_EQ(dds.size(), 128 + c.pixels.size());
    EXPECT_EQ(Bytes(dds.begin(), dds.begin() + 4), Text("DDS "));
    EXPECT_EQ(ReadU32LE(dds, 4), 124u);
    EXPECT_EQ(ReadU32LE(dds, 12), c.height);
    EXPECT_EQ(ReadU32LE(dds, 16), c.width);
    const bool compressed = c.fourCC[0] != 0;
    const uint32_t flags = ReadU32LE(dds, 8);
    EXPECT_EQ(flags & 0x1007u, 0x1007u);  // caps, height, width, pixel format
    // The field at 20 has two meanings: bit 0x80000 marks it as the size of the first level, bit
    // 0x8 as the bytes per row. Exactly one of them must be set, or a reader would misjudge the
    // number.
    EXPECT_EQ((flags & 0x80000) != 0, compressed);
    EXPECT_EQ((flags & 0x8) != 0, !compressed);
    EXPECT_EQ(ReadU32LE(dds, 20), c.pitchOrLinearSize);
    // The count at 28 is valid only with this bit, so the two must agree: both set for a
    // mip-mapped texture, both zero otherwise.
    EXPECT_EQ((flags & 0x20000) != 0, c.mipCount != 0);
    EXPECT_EQ(ReadU32LE(dds, 28), c.mipCount);
    EXPECT_EQ(ReadU32LE(dds, 76), 32u);
    EXPECT_EQ(ReadU32LE(dds, 80), c.pixelFlags);
    // The four letters are read as a little-endian number on both sides, which compares them in
    // file order. Uncompressed formats must leave the field at 0.
    EXPECT_EQ(ReadU32LE(dds, 84), compressed ? ReadU32LE(Text(c.fourCC), 0) : 0u);
    EXPECT_EQ(ReadU32LE(dds, 88), c.bitCount);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadU32LE(dds, 92 + 4 * i), c.masks[i]) << "mask " << i;
    // 0x1000 marks a texture; with mip levels 0x400000 and 0x8 are added, which gives 0x401008.
    EXPECT_EQ(ReadU32LE(dds, 108), c.mipCount ? 0x401008u : 0x1000u);
    EXPECT_EQ(Bytes(dds.begin() + 128, dds.end()), c.filePixels);
}

// Range leaves out its end, so the size of the table gives exactly its valid indices.
INSTANTIATE_TEST_SUITE_P(Formats, DdsTable, ::testing::Range<size_t>(0, DdsCases().size()));

// Each level halves both sides, rounding down but not below 1, and counts only if all of its bytes
// are there. For 5x3 at 3 bytes a pixel the levels take 45, 6 and 3 bytes; with 50 bytes the
// second lacks one, so the count stays at 1. The result is 1 even when the first level does not
// fit.
TEST(DdsLevels, CountsWholeLevelsThatFit) {
    DdsPixelFormat rgb24, dxt1;
    ASSERT_TRUE(DdsPixelFormatFor(3, rgb24));
    ASSERT_TRUE(DdsPixelFormatFor(10, dxt1));
    EXPECT_EQ(DdsLevelCount(rgb24, 5, 3, 45 + 6 + 3), 3u);  // 5x3, 2x1, 1x1
    EXPECT_EQ(DdsLevelCount(rgb24, 5, 3, 45 + 5), 1u);      // the second level is incomplete
    EXPECT_EQ(DdsLevelCount(dxt1, 8, 8, 32), 1u);
    EXPECT_EQ(DdsLevelCount(dxt1, 8, 8, 1000), 4u);         // never below 1x1
    EXPECT_EQ(DdsLevelCount(rgb24, 0, 0, 100), 1u);         // a zero size ends the count
    // Three times the product of these sides exceeds 64 bits, so a size that wrapped around could
    // seem to fit into the 100 bytes.
    EXPECT_EQ(DdsLevelCount(rgb24, 0xFFFFFFFFu, 0xFFFFFFFFu, 100), 1u);
    DdsPixelFormat unknown;
    EXPECT_FALSE(DdsPixelFormatFor(30, unknown));
}

TEST(ExportContent, TextBoxFileHoldsEveryTextInTableOrder) {
    // Objects that are no text boxes lie between those that are, and one text is empty. The empty
    // text must still produce an entry, while the object that ends before its text must not.
    Bytes file = SerializedFileBuilder()
                     .AddObject(-1, TextBoxData("X"))
                     .AddObject(21, Bytes{1, 2})
                     .AddObject(-2, TextBoxData(""))
                     .AddObject(-1, Concat({U32(0), U32(7), U32(0), U32(11), U32(123), U32(1)}))  // takes no entry
                     .AddObject(-1, TextBoxData("\xE4\xBD\xA0 Z"))
                     .Build()
                     .bytes;
    Bytes box = Only(ExportToMemory(file), "txt.txtbox");
    ASSERT_GE(box.size(), 3u);
    EXPECT_EQ(Bytes(box.begin(), box.begin() + 3), (Bytes{0xEF, 0xBB, 0xBF}));
    // Each text is followed by 11 separator bytes beginning "[3d".
    std::vector<std::string> texts;
    size_t at = 3;
    while (at < box.size()) {
        std::string rest(box.begin() + at, box.end());
        // An empty text has its separator at 0 and still moves on by 11 bytes. For the first text
        // "X" the search starts at 3 and finds the separator 1 further on, so the next text begins
        // at 3 + 1 + 11 = 15.
        size_t separator = rest.find("[3d");
        ASSERT_NE(separator, std::string::npos);
        texts.push_back(rest.substr(0, separator));
        at += separator + 11;
    }
    // A last separator cut short would carry the position past the end of the file, so this
    // equality also checks its length.
    EXPECT_EQ(at, box.size());
    EXPECT_EQ(texts, (std::vector<std::string>{"X", "", "\xE4\xBD\xA0 Z"}));
}

TEST(ExportSelection, ClassesAndIndicesPickTheFiles) {
    Bytes file = EveryClassBuilder().Build().bytes;
    // The defaults leave out the objects of other classes, here 5 and 14, which the second
    // selection asks for by themselves. Objects 13 and 17 appear in neither list because the
    // exporter skips them, and all text boxes share one file.
    ExportOptions defaults;
    EXPECT_EQ(Names(ExportToMemory(file, defaults)),
              (std::vector<std::string>{"0_common.xml", "10_dxt.dds", "11_rgba.dds", "15_tail.dds", "16_deps.code",
                                        "1_InGamePopup.dds", "20_late.xml", "2_Diffuse.code", "4_Arial.font",
                                        "7_glow.dds", "8_paths.xml", "9_marked.xml", "txt.txtbox"}));

    ExportOptions raw;
    raw.classes = kClassOther;
    EXPECT_EQ(Names(ExportToMemory(file, raw)), (std::vector<std::string>{"14_type_-3", "5_type_21"}));

    ExportOptions fonts;
    fonts.classes = kClassFont | kClassTextBox;
    // Ranges include both ends, so {4, 4} picks object 4 alone and {0, 2} further down picks three
    // objects.
    fonts.indices = {{4, 4}, {12, 12}};
    // The text-box file holds every entry even when one text box is picked.
    std::map<std::string, Bytes> picked = ExportToMemory(file, fonts);
    EXPECT_EQ(Names(picked), (std::vector<std::string>{"4_Arial.font", "txt.txtbox"}));
    // Compared with the file from a full export, since the names alone would not show missing
    // entries.
    EXPECT_EQ(picked["txt.txtbox"], ExportToMemory(file)["txt.txtbox"]);

    // No text box lies in this range, so the shared text-box file must not be written at all,
    // although its class is selected by default.
    ExportOptions noTextBox;
    noTextBox.indices = {{0, 2}};
    EXPECT_EQ(Names(ExportToMemory(file, noTextBox)),
              (std::vector<std::string>{"0_common.xml", "1_InGamePopup.dds", "2_Diffuse.code"}));
}

TEST(ExportReport, NamesSkippedAndInexactObjects) {
    Bytes file = EveryClassBuilder().Build().bytes;
    MemorySink sink;
    ExportReport report;
    ASSERT_EQ(ExportBytes(file, ExportOptions(), sink, report), 0);
    // All notes are joined so that the checks do not depend on their order; a failed check prints
    // the whole list.
    std::string all;
    for (const CStringA& note : report.notes) all += std::string(note.GetString()) + "\n";
    EXPECT_NE(all.find("skipped object 13 (Font \"a/b\")"), std::string::npos) << all;
    EXPECT_NE(all.find("skipped object 17 (Texture2D \"pvr\"): texture format 30"), std::string::npos) << all;
    EXPECT_NE(all.find("not exact: object 8 (TextAsset \"paths\")"), std::string::npos) << all;
    EXPECT_NE(all.find("not exact: object 19 (text box)"), std::string::npos) << all;
    // Files are counted, not objects: the number matches the default list in the selection test,
    // where all text boxes make one file. Objects noted as not exact are still written, as
    // "8_paths.xml" shows there.
    EXPECT_EQ(report.written, 13u);
}

// Gives the same answer for each file without reading its content. With Failed it also fills in
// the failure, which the exporter is expected to pass on in its report.
class ScriptedSink : public ExportSink {
public:
    explicit ScriptedSink(Result result) : m_result(result) {}
    Result WriteFile(const CStringA& fileName, FileContent&, Failure& failure) override {
        ++calls;
        if (m_result == Failed) failure = Failure(ExportedFileRole(fileName), "disk full");
        return m_result;
    }
    int calls = 0;

private:
    Result m_result;
};

// A kept file is no error and is counted apart from the written ones. After a failure the exporter
// must not offer the sink another file, so one call is all that may be counted, and the sink's
// cause has to reach the report unchanged.
TEST(ExportReport, CountsKeptFilesAndStopsAtTheFirstFailure) {
    Bytes file = EveryClassBuilder().Build().bytes;
    ScriptedSink keeping(ExportSink::Kept);
    ExportReport kept;
    EXPECT_EQ(ExportBytes(file, ExportOptions(), keeping, kept), 0);
    EXPECT_EQ(kept.kept, 13u);
    EXPECT_EQ(kept.written, 0u);

    ScriptedSink failing(ExportSink::Failed);
    ExportReport failed;
    EXPECT_EQ(ExportBytes(file, ExportOptions(), failing, failed), 1);
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(std::string(failed.error.Cause().GetString()), "disk full");
}

// The error is a part of the expected message, not the whole of it.
struct DamageCase {
    const char* label;
    Bytes bytes;
    const char* error;
};

// Builds a new file for each kind of damage, so the cases do not add up. The parameter is a plain
// function pointer, which accepts only lambdas without captures.
Bytes Damaged(void (*damage)(BuiltFile&)) {
    BuiltFile built = EveryClassBuilder().Build();
    damage(built);
    return built.bytes;
}

TEST(ExportDamage, RefusesDamagedFilesWithAReason) {
    // Each change hits the highest byte of a number, which makes it far too large for the file.
    // The header's numbers are big-endian, so that is the first byte, at 12, for the data offset.
    // The numbers after it are little-endian, so it is the last byte: at 35 for the type count,
    // just before the table for the object count, and at byte 7 of the 20-byte entry of object 3,
    // which starts at 20 * 3.
    const std::vector<DamageCase> cases = {
        {"empty file", Bytes(), "shorter than its 20-byte header"},
        {"header only", Bytes(20, 0), "engine version"},
        {"data offset past the end", Damaged([](BuiltFile& f) { f.bytes[12] = 0x7F; }), "data offset"},
        {"object count past the data area", Damaged([](BuiltFile& f) { f.bytes[f.tableOffset - 1] = 0x40; }),
         "object table"},
        {"object outside the file", Damaged([](BuiltFile& f) { f.bytes[f.tableOffset + 20 * 3 + 7] = 0x70; }),
         "object 3: its data lies outside the file"},
        {"type count past the end", Damaged([](BuiltFile& f) { f.bytes[35] = 0x7F; }), "type tree"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.label);
        MemorySink sink;
        ExportReport report;
        EXPECT_EQ(ExportBytes(c.bytes, ExportOptions(), sink, report), 1);
        EXPECT_EQ(report.error.Role(), FileRole::AssetFile);
        EXPECT_NE(std::string(report.error.Text().GetString()).find(c.error), std::string::npos)
            << report.error.Text().GetString();
        // The damage must be found before the first file goes to the sink, so a refused file
        // leaves no partial export.
        EXPECT_TRUE(sink.files.empty());
    }
}

// Every prefix of a file, and every single-byte change in its metadata: the
// export either succeeds or names a reason, and never reads outside the image
// (the sanitizer build watches that).
TEST(ExportDamage, SurvivesEveryTruncationAndMetadataChange) {
    BuiltFile built = EveryClassBuilder().Build();
    // Tries every length through the metadata and the first 64 bytes of data, where most checks
    // depend on the exact end. Beyond that it goes in steps of 37 to keep the number of exports
    // down.
    for (size_t length = 0; length < built.bytes.size(); length += (length < built.dataOffset + 64 ? 1 : 37)) {
        Bytes prefix(built.bytes.begin(), built.bytes.begin() + length);
        MemorySink sink;
        ExportReport report;
        if (ExportBytes(prefix, ExportOptions(), sink, report) != 0) {
            // Success is allowed, but a failure without a reason is not.
            ASSERT_TRUE(report.error.IsSet()) << "length " << length;
        }
    }
    // Covers everything before the object table and the table's first 20 entries of 20 bytes each.
    for (size_t at = 0; at < built.tableOffset + 20 * 20; ++at) {
        Bytes changed = built.bytes;
        // The changed byte always differs from the old one, because XOR with a value other than 0
        // cannot leave it alone. Each round starts from a fresh copy, so exactly one byte is wrong
        // at a time.
        changed[at] ^= 0xA5;
        MemorySink sink;
        ExportReport report;
        if (ExportBytes(changed, ExportOptions(), sink, report) != 0) {
            ASSERT_TRUE(report.error.IsSet()) << "offset " << at;
        }
    }
}
}  // namespace
