// The round trip over the demo game's resources.assets, the closest stand-in
// for the real game file: export everything, pack, compare object by object.
#include "ExportTestSupport.h"
#include "Exporter.h"
#include "ResourcesAssets.h"

#include <gtest/gtest.h>

#include <map>

TEST(DemoGameRoundTrip, ExactObjectsComeBackAndNoOthers) {
    TempFolder temp("demogame");
    std::string asset = temp.File("resources.assets");
    Bytes original = ResourcesAssetsFile();
    WriteFileBytes(asset, original);
    Bytes rebuilt = ExportAndPack(asset, kClassesByDefault | kClassOther);
    ExpectObjectsBackWhereExact(original, rebuilt);

    // The file holds every class the exporter writes; say what did not come back.
    std::map<std::string, int> written;
    for (const ObjectPlan& plan : PlansOf(original)) {
        if (plan.verdict != Verdict::NotWritten) ++written[KindName(plan.kind)];
        if (plan.verdict != Verdict::Exact)
            std::printf("object %u (%s): %s: %s\n", plan.index, KindName(plan.kind),
                        plan.verdict == Verdict::NotExact ? "not exact" : "not written", plan.note.GetString());
    }
    for (const char* kind : {"TextAsset", "Shader", "Font", "Texture2D", "text box", "other"})
        EXPECT_GT(written[kind], 0) << kind;
}
