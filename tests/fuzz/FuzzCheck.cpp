// libFuzzer target: `ostrak --check` over arbitrary asset and replacement
// files (the type-tree reader, the DDS checks and the name matching read them
// all). Besides the sanitizers' findings, a broken promise is a finding too:
//   - the check writes nothing: the asset file stays as it is, no backup is
//     made, the replacement files stay as they are;
//   - every replacement file gets exactly one finding;
//   - a file that parses, with every object inside it, is never refused as a
//     whole (as it always packs).
#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "PatchCheck.h"

#include <filesystem>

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
    const fs::path game = g_workFolder / "game";
    std::error_code ignored;
    fs::remove_all(game, ignored);
    fs::create_directory(game);
    const fs::path asset = game / "resources.assets";
    const fs::path unpak = game / "resources.assets_unpak";
    WriteAll(asset, input.asset);
    fs::create_directory(unpak);
    for (const auto& file : input.files) WriteAll(unpak / file.first, file.second);

    const CheckResult result = PatchCheck(asset.string().c_str(), (unpak.string() + "/").c_str()).Run();

    Bytes now;
    Expect(ReadAll(asset, now) && now == input.asset, "the check leaves the asset file as it is");
    Expect(!fs::exists(game / "resources.assets_bak"), "the check makes no backup");
    for (const auto& file : input.files) {
        Expect(ReadAll(unpak / file.first, now) && now == file.second, "the check leaves the replacement files as they are");
        Expect(FindingsOf(result, file.first) == 1, "every replacement file gets one finding");
    }
    if (IsWellFormed(input.asset))
        for (const CheckFinding& finding : result.findings)
            Expect(finding.hasFile || finding.status != CheckStatus::Error, "a file that packs is checked, not refused");
    return 0;
}
