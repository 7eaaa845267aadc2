// libFuzzer target: the rebuild of one asset file over an in-memory file
// system (MemoryFiles.h), so that it runs thousands of times a second. It
// takes the same inputs as the file-based target, which keeps what only real
// files show (the backup's rename, the restore, the hidden attribute). Besides
// the sanitizers' findings, a broken promise of the rebuild is a finding too:
//   - a rebuild that succeeds writes a file whose metadata is the backup's,
//     except sizes and places, whose objects follow in table order at
//     multiples of 8 with zero padding, and a second rebuild gives the same file;
//   - it never writes to the backup;
//   - a rebuild that fails names its reason and leaves no replacement file open;
//   - a file that parses, with every object inside it, always rebuilds.
#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "MemoryFiles.h"
#include "Repack.h"

namespace {

const RepackPaths kPaths{"resources.assets_bak", "resources.assets", "resources.assets_unpak/"};

class Silent : public RepackProgress {
public:
    void ObjectDone(uint32_t, uint32_t) override {}
};

MemoryFolder GameFolder(const FuzzInput& input) {
    MemoryFolder disk;
    disk.files[kPaths.backup.GetString()] = input.asset;
    if (!input.files.empty()) disk.folders.insert("resources.assets_unpak");
    for (const auto& file : input.files) disk.files[kPaths.unpakFolder.GetString() + file.first] = file.second;
    return disk;
}

// One rebuild as the driver runs it, on the folder's files; the result.
int Rebuild(MemoryFolder& disk) {
    MemoryFile backup(disk), asset(disk), replacement(disk);
    Expect(backup.Open(kPaths.backup, CFile::modeReadWrite) &&
               asset.Open(kPaths.asset, CFile::modeCreate | CFile::modeReadWrite),
           "the in-memory files open");
    Silent progress;
    RepackWalk walk(backup, asset, replacement, kPaths, disk, progress);
    int result = walk.Run();
    Expect(!replacement.IsOpenInMemory(), "no replacement file is left open");
    Expect(result == 0 || walk.Failed().IsSet(), "a failed rebuild names its reason");
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input = DecodeFuzzInput(data, size);
    ResolveNamedFiles(input);
    MemoryFolder disk = GameFolder(input);

    if (Rebuild(disk) != 0) {
        Expect(!IsWellFormed(input.asset), "a file that parses, with every object inside it, rebuilds");
        return 0;
    }
    Expect(disk.files[kPaths.backup.GetString()] == input.asset, "the backup is never written");
    const Bytes rebuilt = disk.files[kPaths.asset.GetString()];
    CheckRebuilt(input.asset, rebuilt);

    Expect(Rebuild(disk) == 0, "a second rebuild succeeds as the first did");
    Expect(disk.files[kPaths.asset.GetString()] == rebuilt, "a second rebuild gives the same file");
    return 0;
}
