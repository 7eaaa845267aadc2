// Export, then pack with the repacker: every object that the listing calls
// exact comes back byte for byte, and every other one does not.
#include "ExportProgram.h"
#include "ExportTestSupport.h"
#include "Exporter.h"
#include "FolderSink.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// Exports the asset file into the repacker's folder for it and packs it.
Bytes ExportAndPack(const std::string& assetPath, const ExportOptions& options) {
    Bytes original = ReadBytes(assetPath);
    FolderSink sink(DefaultUnpakFolder(assetPath.c_str()), false);
    ExportReport report;
    std::string folder = sink.Folder().GetString();
    std::filesystem::create_directories(folder);
    EXPECT_EQ(ExportAll(original.data(), original.size(), options, sink, report), 0) << report.error.GetString();
    EXPECT_EQ(PackWithRepacker(assetPath), 0);
    return ReadBytes(assetPath);
}

void ExpectObjectsBackWhereExact(const Bytes& original, const Bytes& rebuilt) {
    std::vector<ObjectPlan> plans = PlansOf(original);
    ASSERT_EQ(PlansOf(rebuilt).size(), plans.size());
    for (const ObjectPlan& plan : plans) {
        bool same = ObjectBytes(original, plan.index) == ObjectBytes(rebuilt, plan.index);
        EXPECT_EQ(same, plan.verdict != Verdict::NotExact)
            << "object " << plan.index << " (" << KindName(plan.kind) << "): " << plan.note.GetString();
    }
}
}  // namespace

TEST(RoundTrip, ExactObjectsComeBackAndNoOthers) {
    TempFolder temp("roundtrip");
    std::string asset = temp.File("resources.assets");
    Bytes original = EveryClassBuilder().Build().bytes;
    WriteBytes(asset, original);
    ExportOptions everything;
    everything.classes = kClassesByDefault | kClassOther;
    Bytes rebuilt = ExportAndPack(asset, everything);
    ExpectObjectsBackWhereExact(original, rebuilt);
    EXPECT_EQ(ReadBytes(asset + "_bak"), original);
}

// The builder lays objects out as the repacker does, so a file of exact
// objects comes back whole, byte for byte.
TEST(RoundTrip, FileOfExactObjectsComesBackWhole) {
    TempFolder temp("whole");
    std::string asset = temp.File("level0.assets");
    SerializedFileBuilder builder;
    builder.AddObject(49, TextAssetData("common", "ID;EN\r\n"))
        .AddObject(28, TextureData("rgb", 3, 1, 3, CountingBytes(9)))
        .AddObject(28, TextureData("argb", 2, 2, 5, CountingBytes(16), true))
        .AddObject(-1, TextBoxData("one"))
        .AddObject(128, FontData("", CountingBytes(5)))
        .AddObject(-1, TextBoxData("two", Bytes{}))
        .AddObject(1, CountingBytes(30));
    Bytes original = builder.Build().bytes;
    WriteBytes(asset, original);
    ExportOptions everything;
    everything.classes = kClassesByDefault | kClassOther;
    EXPECT_EQ(ExportAndPack(asset, everything), original);
}
