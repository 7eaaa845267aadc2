// libFuzzer target: the whole pack of one asset file, as "-in" runs it, over
// arbitrary asset bytes and arbitrary replacement files. Besides the
// sanitizers' findings, a broken promise of the pack is a finding too:
//   - a pack that succeeds leaves the untouched file as the backup and a
//     rebuilt file whose metadata is the backup's, except sizes and places,
//     whose objects follow in table order at multiples of 8 with zero padding,
//     and a second pack gives the same file;
//   - a pack that fails leaves the asset file as it was and no backup;
//   - a file that parses, with every object inside it, always packs.
// File names of the form "#<index><ending>" stand for the named object's own
// replacement name (ResolveNamedFiles).
#include "FuzzHarness.h"
#include "FuzzInput.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

fs::path g_workFolder;

void CheckFailed(const Bytes& original, const fs::path& asset, const fs::path& backup) {
    Bytes now;
    Expect(ReadAll(asset, now) && now == original, "a failed pack gives the asset file back untouched");
    Expect(!fs::exists(backup), "a failed pack drops its backup");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_workFolder = MakeWorkFolder("ostrak-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = DecodeFuzzInput(data, size);
    ResolveNamedFiles(input);
    const fs::path asset = LayOutGame(g_workFolder, input);
    const fs::path backup = asset.parent_path() / "resources.assets_bak";

    if (Pack(asset) != 0) {
        Expect(!IsWellFormed(input.asset), "a file that parses, with every object inside it, packs");
        CheckFailed(input.asset, asset, backup);
        return 0;
    }
    Bytes rebuilt, kept;
    Expect(ReadAll(asset, rebuilt), "the rebuilt file is there");
    Expect(ReadAll(backup, kept) && kept == input.asset, "the backup is the untouched file");
    CheckRebuilt(input.asset, rebuilt);

    Expect(Pack(asset) == 0, "a second pack succeeds as the first did");
    Bytes again;
    Expect(ReadAll(asset, again) && again == rebuilt, "a second pack gives the same file");
    Expect(ReadAll(backup, kept) && kept == input.asset, "the backup stays untouched");
    return 0;
}
