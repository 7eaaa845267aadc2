// ostrak-fuzz-bundle-seeds DIR: writes the bundle target's starting inputs,
// well-formed web bundles of both kinds, with one and with several inner
// files, and UnityFS bundles of each version and compression.
#include "BundleBuilder.h"
#include "UnityFsBuilder.h"
#include "SerializedFileBuilder.h"
#include "WholeFile.h"

#include <cstdio>
#include <string>

namespace {
// Builds small well-formed bundles in memory and writes each to the given folder as one starting
// input for the fuzzer. The serialized file made here is the first inner file of every bundle: the
// web and raw seeds hold it alone or with two more files, and the UnityFS seeds pair it with a
// resource stream. main writes the web and raw seeds first and the UnityFS ones after, and stops
// with exit code 1 at the first that cannot be written.
std::vector<InnerFile> OneSerializedFile() {
    BuiltFile built = SerializedFileBuilder()
                          .AddSimpleType(142, "AssetBundle", 5)
                          .AddObject(142, Bytes(40, 1))
                          .AddObject(128, FontData("Arial", Bytes(12, 0x80)))
                          .Build();
    return {{"CAB-4ad3e0", built.bytes}};
}

std::vector<InnerFile> SeveralFiles() {
    std::vector<InnerFile> files = OneSerializedFile();
    // 33 bytes is not a multiple of four, so the file after it does not fall on an aligned place
    // by size alone.
    files.push_back({"Assembly-CSharp.dll", Bytes(33, 0x4d)});
    files.push_back({"resources/unity_builtin_extra", Bytes(5, 0)});
    return files;
}
bool WriteSeed(const char* folder, const std::string& name, const Bytes& bytes) {
    CStringA cause;
    std::string path = std::string(folder) + "/" + name;
    if (WriteWholeFile(path.c_str(), bytes, cause)) return true;
    std::fprintf(stderr, "ostrak-fuzz-bundle-seeds: %s: %s\n", path.c_str(), cause.GetString());
    return false;
}

struct FsSeed {
    std::string name;
    UnityFsSpec spec;
};

// Small blocks, so that a seed holds several within the fuzzer's length.
std::vector<FsSeed> FsSeeds() {
    // flags and blockKind are set apart from each other: fs8-lzma-info has LZ4 data blocks under
    // an LZMA block info, so a reader cannot take one compression for both.
    const struct {
        const char* name;
        uint32_t container, flags, blockKind;
    } kinds[] = {
        {"fs6-lzma", 6, 0x43, kFsLzma},   {"fs6-lz4hc", 6, 0x43, kFsLz4Hc}, {"fs7-lz4", 7, 0x43, kFsLz4},
        {"fs7-at-end", 7, 0xC3, kFsLz4Hc}, {"fs8-aligned", 8, 0x243, kFsLz4Hc}, {"fs8-plain", 8, 0x240, kFsNone},
        {"fs8-lzma-info", 8, 0x241, kFsLz4},
    };
    std::vector<FsSeed> seeds;
    for (const auto& kind : kinds) {
        FsSeed seed{kind.name, UnityFsSpec()};
        seed.spec.container = kind.container;
        seed.spec.flags = kind.flags;
        seed.spec.blockKind = kind.blockKind;
        // An LZMA seed gets 1 MiB, enough for all its data in one block; with 256 the 700 bytes of
        // the stream alone need more than two.
        seed.spec.blockSize = kind.blockKind == kFsLzma ? 1u << 20 : 256;
        seed.spec.nodes = {{"CAB-4ad3e0", OneSerializedFile()[0].bytes, 4}, {"CAB-4ad3e0.resS", Bytes(700, 0x3c), 0}};
        seeds.push_back(seed);
    }
    return seeds;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrak-fuzz-bundle-seeds DIR\n");
        return 2;
    }
    const struct {
        const char* name;
        BuiltBundleKind kind;
        std::vector<InnerFile> files;
    } seeds[] = {
        {"web-one", BuiltBundleKind::Web, OneSerializedFile()},
        {"web-several", BuiltBundleKind::Web, SeveralFiles()},
        {"raw-one", BuiltBundleKind::Raw, OneSerializedFile()},
        {"raw-several", BuiltBundleKind::Raw, SeveralFiles()},
    };
    for (const auto& seed : seeds)
        if (!WriteSeed(argv[1], seed.name, BuildBundle(seed.kind, seed.files).bytes)) return 1;
    for (const FsSeed& seed : FsSeeds())
        if (!WriteSeed(argv[1], seed.name, BuildUnityFs(seed.spec).bytes)) return 1;
    return 0;
}
