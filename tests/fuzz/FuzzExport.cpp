// libFuzzer target: the exporter over arbitrary asset bytes, then the
// repacker over what it wrote. It takes the asset part of the repack target's
// inputs, so both share one corpus. Besides the sanitizers' findings, a
// broken promise of the export is a finding too:
//   - an export that fails names its reason, and a file that parses, with
//     every object inside it, always exports;
//   - it writes only plain file names, each at most once;
//   - packing what it wrote gives back, byte for byte, every object that the
//     listing calls exact, and changes every object that it calls not exact;
//   - with the textures as pictures it succeeds too, and every PNG it writes
//     reads back (by libpng) as a picture.
#include "AssetPacker.h"
#include "Exporter.h"
#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "MemoryAssetFile.h"
#include "MemorySink.h"
#include "PngCodec.h"
#include "ReplacementName.h"
#include "SerializedFile.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_workFolder;

Bytes ObjectAt(Bytes& file, uint32_t index) {
    SerializedFile parsed(ImageView(file.data(), file.size()));
    Expect(parsed.Parse(), "the rebuilt file parses");
    ObjectInfo info = parsed.ReadObjectInfo(index);
    Expect(parsed.ObjectInFile(info), "the rebuilt file's objects lie inside it");
    const uint8_t* start = file.data() + parsed.DataOffset() + info.byteStart;
    return Bytes(start, start + info.byteSize);
}

void CheckRoundTrip(Bytes original, const MemorySink& sink) {
    const fs::path game = g_workFolder / "game";
    std::error_code ignored;
    fs::remove_all(game, ignored);
    fs::create_directories(game / "resources.assets_unpak");
    const fs::path asset = game / "resources.assets";
    WriteAll(asset, original);
    for (const auto& file : sink.files) WriteAll(game / "resources.assets_unpak" / file.first, file.second);
    Expect(Pack(asset) == 0, "what the export wrote packs");
    Bytes rebuilt;
    Expect(ReadAll(asset, rebuilt), "the rebuilt file is there");

    std::vector<ObjectPlan> plans;
    Failure failure;
    MemoryAssetFile assetFile(original);
    Expect(PlanAssetFile(assetFile, plans, failure) == 0, "an exported file plans");
    for (const ObjectPlan& plan : plans) {
        bool same = ObjectAt(original, plan.index) == ObjectAt(rebuilt, plan.index);
        Expect(same == (plan.verdict != Verdict::NotExact), "exactly the objects called exact come back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_workFolder = MakeWorkFolder("ostrak-fuzz-export");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes asset = DecodeFuzzInput(data, size).asset;
    ExportOptions options;
    options.classes = kClassesByDefault | kClassOther;
    MemorySink sink;
    ExportReport report;
    MemoryAssetFile assetFile(asset);
    if (ExportAll(assetFile, options, sink, report) != 0) {
        Expect(report.error.IsSet(), "a failed export names its reason");
        Expect(!IsWellFormed(asset), "a file that parses, with every object inside it, exports");
        return 0;
    }
    for (const auto& file : sink.files) {
        CStringA name(file.first.data(), static_cast<int>(file.first.size()));
        Expect(IsPlainFileName(name) && file.first != "." && file.first != "..", "only plain file names are written");
    }
    CheckRoundTrip(asset, sink);

    options.classes = kClassTexture;
    options.pngImages = true;
    MemorySink pictures;
    ExportReport pictureReport;
    MemoryAssetFile again(asset);
    Expect(ExportAll(again, options, pictures, pictureReport) == 0, "the export with pictures succeeds where the export did");
    for (const auto& file : pictures.files) {
        if (file.first.size() < 4 || file.first.compare(file.first.size() - 4, 4, ".png") != 0) continue;
        RgbaImage picture;
        CStringA cause;
        Expect(DecodePng(file.second, picture, cause), "every PNG written reads back");
    }
    return 0;
}
