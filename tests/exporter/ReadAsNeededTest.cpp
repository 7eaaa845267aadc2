// What the exporter reads of the asset file: its metadata, of each object
// only what the object's plan reads, and each written file's content once, in
// parts; never the whole file. A read that fails part-way ends the export
// with the asset file's reason, and offsets past 2 and 3 GiB read right.
#include "AssetFileDoubles.h"
#include "ExportTestSupport.h"
#include "FolderSink.h"
#include "Listing.h"
#include "MemorySink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Mostly objects that a listing never reads: 9 MiB of other objects, and
// textures and a font whose plans read only their names and headers.
BuiltFile LargeObjectsFile() {
    return SerializedFileBuilder()
        .AddObject(49, TextAssetData("common", "ID;EN"))                             // 0
        .AddObject(21, CountingBytes(6 << 20))                                         // 1
        .AddObject(28, TextureData("big", 1024, 512, 5, CountingBytes(2 << 20)))      // 2: ARGB32
        .AddObject(-4, CountingBytes(3 << 20))                                         // 3: no text-box mark
        .AddObject(128, FontData("Arial", CountingBytes(1 << 20)))                    // 4
        .AddObject(-1, TextBoxData("Hello"))                                           // 5
        .AddObject(28, TextureData("rgb", 1024, 512, 3, CountingBytes(3 << 19)))      // 6: RGB24
        .Build();
}
// Where the pixels of a texture named by three letters begin in its object:
// after the name field (4 + 3 + 1) and the 56-byte header.
const uint32_t kPixelsInTexture = 8 + 56;

// Pixels as a DDS file holds them: each whole group reversed.
Bytes InDdsOrder(Bytes pixels, size_t group) {
    for (size_t at = 0; at + group <= pixels.size(); at += group)
        std::reverse(pixels.begin() + at, pixels.begin() + at + group);
    return pixels;
}

Bytes After(const Bytes& bytes, size_t offset) { return Bytes(bytes.begin() + offset, bytes.end()); }

std::vector<std::string> Names(const MemorySink& sink) {
    std::vector<std::string> names;
    for (const auto& file : sink.files) names.push_back(file.first);
    return names;
}

TEST(ReadAsNeeded, ListingReadsTheMetadataAndOnlyTheFieldsThePlansLookAt) {
    BuiltFile built = LargeObjectsFile();
    WatchedFile file(built.bytes);
    std::vector<ObjectPlan> plans;
    Failure failure;
    ASSERT_EQ(PlanAssetFile(file, plans, failure), 0) << failure.Text().GetString();
    ASSERT_EQ(plans.size(), 7u);
    EXPECT_EQ(plans[2].verdict, Verdict::Exact);
    EXPECT_EQ(plans[3].kind, ObjectKind::Other);
    EXPECT_EQ(plans[4].verdict, Verdict::Exact);
    EXPECT_EQ(plans[6].verdict, Verdict::Exact);
    // The header and metadata, then a few hundred bytes of a file of 13 MiB.
    EXPECT_GT(built.bytes.size(), 13u << 20);
    EXPECT_LT(file.bytesRead, built.dataOffset + 512u);
}

TEST(ReadAsNeeded, ExportReadsEachFileOnceInPartsAndNoUnselectedObject) {
    BuiltFile built = LargeObjectsFile();
    WatchedFile planned(built.bytes);
    std::vector<ObjectPlan> plans;
    Failure failure;
    ASSERT_EQ(PlanAssetFile(planned, plans, failure), 0);

    WatchedFile file(built.bytes);
    MemorySink sink;
    ExportReport report;
    ASSERT_EQ(ExportAll(file, ExportOptions(), sink, report), 0) << report.error.Text().GetString();
    ASSERT_EQ(Names(sink), (std::vector<std::string>{"0_common.xml", "2_big.dds", "4_Arial.font", "6_rgb.dds",
                                                     "txt.txtbox"}));
    // Every content once (the files less their DDS headers, byte-order mark
    // and separator), besides what planning reads: the other objects never.
    const uint64_t contents = sink.files["0_common.xml"].size() + sink.files["2_big.dds"].size() - 128 +
                              sink.files["4_Arial.font"].size() + sink.files["6_rgb.dds"].size() - 128 +
                              sink.files["txt.txtbox"].size() - 3 - 11;
    EXPECT_EQ(file.bytesRead, planned.bytesRead + contents);
    // The pixels are read in parts, and each part is reordered on whole groups.
    EXPECT_LE(file.largestRead, 1u << 20);
    EXPECT_EQ(After(sink.files["2_big.dds"], 128), InDdsOrder(CountingBytes(2 << 20), 4));
    EXPECT_EQ(After(sink.files["6_rgb.dds"], 128), InDdsOrder(CountingBytes(3 << 19), 3));

    // An object of 6 MiB, written whole, is read in parts too.
    WatchedFile raw(built.bytes);
    MemorySink rawSink;
    ExportOptions other;
    other.classes = kClassOther;
    ASSERT_EQ(ExportAll(raw, other, rawSink, report), 0);
    EXPECT_EQ(rawSink.files["1_type_21"], CountingBytes(6 << 20));
    EXPECT_LE(raw.largestRead, 1u << 20);
}

struct BadSectorCase {
    const char* label;
    uint64_t badByte;
    std::vector<std::string> written;  // the files whole before the failure
};

TEST(ReadFailure, EndsTheExportWithTheAssetFilesReason) {
    BuiltFile built = LargeObjectsFile();
    const uint64_t pixels = built.objectStarts[2] + kPixelsInTexture;
    const std::vector<BadSectorCase> cases = {
        {"in the metadata", 100, {}},
        {"in a text asset, which planning reads", built.objectStarts[0] + 10, {}},
        {"in a texture's pixels, which only its file reads", pixels + 10, {"0_common.xml"}},
        {"in a texture's pixels, past the first part", pixels + (1 << 20), {"0_common.xml"}},
    };
    for (const BadSectorCase& c : cases) {
        SCOPED_TRACE(c.label);
        WatchedFile file(built.bytes);
        file.badByte = c.badByte;
        MemorySink sink;
        ExportReport report;
        EXPECT_EQ(ExportAll(file, ExportOptions(), sink, report), 1);
        EXPECT_EQ(report.error.Role(), FileRole::AssetFile);
        EXPECT_EQ(std::string(report.error.Cause().GetString()), "it could not be read: the device failed");
        EXPECT_EQ(Names(sink), c.written);
        EXPECT_EQ(report.written, c.written.size());
    }
}

// A file whose first read fails is not touched; one whose read fails later is
// not left half-written, where a later export would keep it.
TEST(ReadFailure, LeavesNoHalfWrittenFileInTheFolder) {
    BuiltFile built = LargeObjectsFile();
    const uint64_t pixels = built.objectStarts[2] + kPixelsInTexture;
    TempFolder temp("bad-sector");
    const std::string texture = temp.File("2_big.dds");
    WriteFileBytes(texture, Text("translated"));
    ExportOptions bigTexture;
    bigTexture.indices = {{2, 2}};
    FolderSink sink(temp.Path().c_str(), true);

    WatchedFile firstPartFails(built.bytes);
    firstPartFails.badByte = pixels + 10;
    ExportReport report;
    EXPECT_EQ(ExportAll(firstPartFails, bigTexture, sink, report), 1);
    EXPECT_EQ(ReadFileBytes(texture), Text("translated"));

    WatchedFile secondPartFails(built.bytes);
    secondPartFails.badByte = pixels + (1 << 20);
    EXPECT_EQ(ExportAll(secondPartFails, bigTexture, sink, report), 1);
    EXPECT_EQ(report.error.Role(), FileRole::AssetFile);
    EXPECT_FALSE(FileExistsAt(texture));
}

// The objects of a file of more than 3 GiB lie behind one object of nearly 3
// GiB; the file holds only its metadata and those objects, and exports as
// the same objects do at the start of a small file.
TEST(FarOffsets, ObjectsPast3GiBExportAsNearTheStart) {
    BuiltFile built = EveryClassBuilder().AddObject(21, Bytes(8, 0)).Build();
    const uint32_t last = 21;  // stands for the large object
    const uint64_t shift = 0xC0000000u;
    Bytes front(built.bytes.begin(), built.bytes.begin() + built.dataOffset);
    Bytes back(built.bytes.begin() + built.dataOffset, built.bytes.end());
    const uint64_t length = built.dataOffset + shift + back.size();
    SerializedFile metadata(ImageView(front.data(), front.size()), length);
    ASSERT_TRUE(metadata.Parse());
    for (uint32_t index = 0; index < last; ++index) {
        ObjectInfo info = metadata.ReadObjectInfo(index);
        metadata.SetObjectPlacement(index, static_cast<uint32_t>(info.byteStart + shift), info.byteSize);
    }
    metadata.SetObjectPlacement(last, 0, static_cast<uint32_t>(shift - 8));
    metadata.SetFileSize(static_cast<uint32_t>(length));
    FarFile farFile(front, built.dataOffset + shift, back, length);

    MemorySink nearSink, farSink;
    ExportReport nearReport, farReport;
    ASSERT_EQ(ExportBytes(built.bytes, ExportOptions(), nearSink, nearReport), 0);
    ASSERT_EQ(ExportAll(farFile, ExportOptions(), farSink, farReport), 0) << farReport.error.Text().GetString();
    EXPECT_EQ(farSink.files, nearSink.files);
    EXPECT_EQ(farReport.notes.size(), nearReport.notes.size());
    for (size_t i = 0; i < farReport.notes.size() && i < nearReport.notes.size(); ++i)
        EXPECT_EQ(std::string(farReport.notes[i].GetString()), nearReport.notes[i].GetString());

    std::vector<ObjectPlan> plans;
    Failure failure;
    ASSERT_EQ(PlanAssetFile(farFile, plans, failure), 0);
    EXPECT_GT(plans[0].contentOffset, shift);
    ExportOptions large;
    large.indices = {{last, last}};
    large.classes = kClassOther;
    EXPECT_EQ(FormatListingText(plans, large), "index\tpath id\ttype id\tclass\tsize\tname\tfile\tround trip\n"
                                               "21\t22\t21\tMaterial\t3221225464\t-\t21_type_21\texact\n");
}
}  // namespace
