// ostrak-fuzz-bundle-seeds DIR: writes the bundle target's starting inputs,
// well-formed bundles of both kinds, with one and with several inner files.
#include "BundleBuilder.h"
#include "SerializedFileBuilder.h"
#include "WholeFile.h"

#include <cstdio>
#include <string>

namespace {
// The bundle name CAB-4ad3e0 holds a small serialized file with two objects, of types 142 and 128.
// Both seed lists start from it, so every seed carries an inner file with real structure to
// mutate.
std::vector<InnerFile> OneSerializedFile() {
    BuiltFile built = SerializedFileBuilder()
                          .AddSimpleType(142, "AssetBundle", 5)
                          .AddObject(142, Bytes(40, 1))
                          .AddObject(128, FontData("Arial", Bytes(12, 0x80)))
                          .Build();
    return {{"CAB-4ad3e0", built.bytes}};
}

// Appends two files after the serialized one. Their lengths, 33 and 5, are not multiples of 4, and
// one name contains a slash, so the directory covers both cases.
std::vector<InnerFile> SeveralFiles() {
    std::vector<InnerFile> files = OneSerializedFile();
    files.push_back({"Assembly-CSharp.dll", Bytes(33, 0x4d)});
    files.push_back({"resources/unity_builtin_extra", Bytes(5, 0)});
    return files;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrak-fuzz-bundle-seeds DIR\n");
        return 2;
    }
    // Pairs each of the two bundle kinds with each of the two file lists. The name becomes the
    // seed's file name in DIR, so it must stay unique.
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
    for (const auto& seed : seeds) {
        CStringA cause;
        std::string path = std::string(argv[1]) + "/" + seed.name;
        // The first failed write ends the run with 1; seeds already written stay in DIR.
        if (!WriteWholeFile(path.c_str(), BuildBundle(seed.kind, seed.files).bytes, cause)) {
            std::fprintf(stderr, "ostrak-fuzz-bundle-seeds: %s: %s\n", path.c_str(), cause.GetString());
            return 1;
        }
    }
    return 0;
}
