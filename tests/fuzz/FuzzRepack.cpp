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
#include "AssetPacker.h"
#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "SerializedFile.h"

#include <cstdio>
#include <sanitizer/common_interface_defs.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_workFolder;

void CheckRebuilt(const Bytes& original, Bytes rebuilt) {
    Bytes copy = original;
    SerializedFile before(ImageView(copy.data(), copy.size()));
    Expect(before.Parse(), "only a file that parses packs");
    SerializedFile after(ImageView(rebuilt.data(), rebuilt.size()));
    Expect(after.Parse(), "the rebuilt file parses");
    Expect(after.Header().fileSize == rebuilt.size(), "fileSize is the rebuilt file's size");
    Expect(after.DataOffset() == before.DataOffset() && after.TableOffset() == before.TableOffset() &&
               after.ObjectCount() == before.ObjectCount(),
           "the metadata keeps its shape");

    const uint32_t dataOffset = after.DataOffset();
    for (uint32_t at = 0; at < dataOffset; ++at) {
        bool placeField = false;
        if (at >= after.TableOffset() && at < after.TableOffset() + 20ull * after.ObjectCount()) {
            uint32_t inEntry = (at - after.TableOffset()) % 20;
            placeField = inEntry >= 4 && inEntry < 12;
        }
        if (at >= 4 && at < 8) placeField = true;
        if (!placeField) Expect(rebuilt[at] == original[at], "metadata is written back byte for byte");
    }

    uint64_t next = 0;
    for (uint32_t i = 0; i < after.ObjectCount(); ++i) {
        ObjectInfo info = after.ReadObjectInfo(i);
        Expect(info.byteStart == next, "objects follow in table order at multiples of 8");
        uint64_t end = next + info.byteSize;
        next = (end + 7) / 8 * 8;
        Expect(dataOffset + next <= rebuilt.size(), "objects lie inside the rebuilt file");
        for (uint64_t pad = end; pad < next; ++pad) Expect(rebuilt[dataOffset + pad] == 0, "padding is zero bytes");
    }
    Expect(dataOffset + next == rebuilt.size(), "the file ends at its last object rounded up to 8");
}

void CheckFailed(const Bytes& original, const fs::path& asset, const fs::path& backup) {
    Bytes now;
    Expect(ReadAll(asset, now) && now == original, "a failed pack gives the asset file back untouched");
    Expect(!fs::exists(backup), "a failed pack drops its backup");
}

// A file named "#<index><ending>" takes the name the repacker would look up for
// the object at that table position: "<index>_<stored name><ending>", the name
// read as the object's first aligned string. Random bytes would hardly ever
// spell an object's name; this way the named rules see replacements often.
void ResolveNamedFiles(FuzzInput& input) {
    Bytes copy = input.asset;
    SerializedFile file(ImageView(copy.data(), copy.size()));
    bool parsed = file.Parse();
    for (auto& entry : input.files) {
        std::string& name = entry.first;
        if (name[0] != '#') continue;
        size_t digits = name.find_first_not_of("0123456789", 1);
        if (digits == std::string::npos) digits = name.size();
        if (digits == 1 || !parsed) continue;
        uint32_t index = static_cast<uint32_t>(std::strtoul(name.c_str() + 1, nullptr, 10));
        if (index >= file.ObjectCount()) continue;
        uint64_t start = uint64_t(file.DataOffset()) + file.ReadObjectInfo(index).byteStart;
        uint32_t length = 0;
        if (!file.Image().ReadU32LE(start, length)) continue;
        uint64_t available = copy.size() - (start + 4);
        std::string stored(reinterpret_cast<const char*>(copy.data() + start + 4), size_t(length < available ? length : available));
        if (stored.find('/') != std::string::npos || stored.find('\0') != std::string::npos) continue;
        name = std::to_string(index) + "_" + stored + name.substr(digits);
        if (name.size() > 255) name = "too-long";
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_workFolder = MakeWorkFolder("ostrak-fuzz");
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
    const fs::path backup = game / "resources.assets_bak";
    const fs::path unpak = game / "resources.assets_unpak";
    WriteAll(asset, input.asset);
    if (!input.files.empty()) fs::create_directory(unpak);
    for (const auto& file : input.files) WriteAll(unpak / file.first, file.second);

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
