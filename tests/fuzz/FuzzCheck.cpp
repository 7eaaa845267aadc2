// libFuzzer target: `ostrak --check` over arbitrary asset and replacement
// files (the type-tree reader, the DDS checks and the name matching read them
// all). Besides the sanitizers' findings, a broken promise is a finding too:
//   - the check writes nothing: the asset file stays as it is, no backup is
//     made, the replacement files stay as they are;
//   - a file that parses, with every object inside it, is never refused as a
//     whole (as it always packs);
//   - unless the asset file is refused as a whole, every replacement file
//     gets exactly one finding.
#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "PatchCheck.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {
fs::path g_workFolder;

size_t FindingsOf(const CheckResult& result, const std::string& name) {
    size_t count = 0;
    for (const CheckFinding& finding : result.findings)
        if (finding.hasFile && name == finding.file.GetString()) ++count;
    return count;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_workFolder = MakeWorkFolder("ostrak-fuzz-check");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = DecodeFuzzInput(data, size);
    ResolveNamedFiles(input);
    const fs::path asset = LayOutGame(g_workFolder, input);
    const fs::path game = asset.parent_path(), unpak = game / "resources.assets_unpak";

    const CheckResult result = PatchCheck(asset.string().c_str(), (unpak.string() + "/").c_str()).Run();

    Bytes now;
    Expect(ReadAll(asset, now) && now == input.asset, "the check leaves the asset file as it is");
    Expect(!fs::exists(game / "resources.assets_bak"), "the check makes no backup");
    bool refused = false;
    for (const CheckFinding& finding : result.findings)
        refused = refused || (!finding.hasFile && finding.status == CheckStatus::Error);
    Expect(!refused || !IsWellFormed(input.asset), "a file that packs is checked, not refused");
    // A name given twice holds its last bytes.
    std::map<std::string, Bytes> written;
    for (const auto& file : input.files) written[file.first] = file.second;
    for (const auto& file : written) {
        Expect(ReadAll(unpak / file.first, now) && now == file.second, "the check leaves the replacement files as they are");
        Expect(refused || FindingsOf(result, file.first) == 1, "every replacement file gets one finding");
    }
    return 0;
}
