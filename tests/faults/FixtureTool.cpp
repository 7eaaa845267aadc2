// ostrak-fixture: writes a serialized asset file and, on request, replacement
// files beside it, for the tests that run the repacker as a program.
//
//   ostrak-fixture ASSET [--objects N] [--object-size BYTES] [--unpak | --unpak-textures]
//                        [--large-replacement BYTES] [--broken] [--text-box] [--variant N]
//                        [--unityfs]
//
// Objects cycle through a text asset "text<i>", a whole object of type 21 and
// a texture "tex<i>" of format 3. --unpak writes ASSET_unpak/ with a new text
// for every text asset and a DDS file for every texture; --unpak-textures the
// DDS files alone, which keep every object's size; --large-replacement
// adds a whole-object file of that size for object 1. --broken writes a file
// whose object table runs past its data offset. --text-box adds a text-box
// object after the others. --variant gives the whole objects other bytes of
// the same sizes, as a game update that changes object data alone.
// --unityfs puts the asset file in a UnityFS bundle of LZ4HC blocks of 4 KiB
// (the block info LZ4HC, the data aligned) with a resource stream after it;
// its replacement folder stays the same, the bundle's one serialized file's.
#include "SerializedFileBuilder.h"
#include "UnityFsBuilder.h"
#include "WholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

struct Options {
    std::string asset;
    unsigned long objects = 3;
    unsigned long objectSize = 64;
    bool unpak = false;
    bool texturesOnly = false;
    unsigned long largeReplacement = 0;
    bool broken = false;
    bool textBox = false;
    unsigned long variant = 0;
    bool unityFs = false;
};

bool WriteAll(const std::string& path, const Bytes& bytes) {
    CStringA cause;
    return WriteWholeFile(path.c_str(), bytes, cause);
}

Bytes Pattern(size_t n, unsigned long seed) {
    Bytes out(n);
    unsigned long x = seed * 2654435761u + 7;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = uint8_t(x >> 16);
    }
    return out;
}

Bytes AssetFile(const Options& o) {
    SerializedFileBuilder builder;
    builder.AddSimpleType(49, "TextAsset", 13).AddSimpleType(28, "Texture2D", 24);
    for (unsigned long i = 0; i < o.objects; ++i) {
        Bytes content = Pattern(o.objectSize, i);
        if (i % 3 == 0) builder.AddObject(49, TextAssetData("text" + std::to_string(i), std::string(content.begin(), content.end())));
        if (i % 3 == 1) builder.AddObject(21, o.variant ? Pattern(o.objectSize, i + 5000 * o.variant) : content);
        if (i % 3 == 2) builder.AddObject(28, TextureData("tex" + std::to_string(i), 4, 4, 3, content));
    }
    if (o.textBox) builder.AddObject(-3, TextBoxData("Welcome back."));
    BuiltFile built = builder.Build();
    if (o.unityFs) {
        UnityFsSpec spec;
        spec.blockSize = 4096;
        spec.nodes = {{"CAB-5e1f00", built.bytes, 4}, {"CAB-5e1f00.resS", Pattern(20000, 77), 0}};
        return BuildUnityFs(spec).bytes;
    }
    if (o.broken) {
        // One entry more than fits before the data area.
        uint32_t fits = (built.dataOffset - built.tableOffset) / 20;
        size_t at = built.tableOffset - 4;
        for (int b = 0; b < 4; ++b) built.bytes[at + b] = uint8_t((fits + 1) >> (8 * b));
    }
    return built.bytes;
}

bool WriteReplacements(const Options& o) {
    const std::string folder = o.asset + "_unpak";
    ::mkdir(folder.c_str(), 0755);
    for (unsigned long i = 0; o.unpak && i < o.objects; ++i) {
        std::string prefix = folder + "/" + std::to_string(i) + "_";
        if (i % 3 == 0 && !o.texturesOnly && !WriteAll(prefix + "text" + std::to_string(i) + ".xml", Pattern(o.objectSize / 2 + 1, i + 1000)))
            return false;
        if (i % 3 == 2 && !WriteAll(prefix + "tex" + std::to_string(i) + ".dds", DdsFile(4, 4, Pattern(o.objectSize, i + 2000))))
            return false;
    }
    if (o.largeReplacement && !WriteAll(folder + "/1_type_21", Pattern(o.largeReplacement, 3000))) return false;
    return true;
}

bool ParseArguments(int argc, char* argv[], Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--objects" && hasValue) o.objects = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--object-size" && hasValue) o.objectSize = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--large-replacement" && hasValue) o.largeReplacement = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--variant" && hasValue) o.variant = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--unpak") o.unpak = true;
        else if (arg == "--unpak-textures") o.unpak = o.texturesOnly = true;
        else if (arg == "--broken") o.broken = true;
        else if (arg == "--text-box") o.textBox = true;
        else if (arg == "--unityfs") o.unityFs = true;
        else if (o.asset.empty() && arg[0] != '-') o.asset = arg;
        else return false;
    }
    return !o.asset.empty();
}

}  // namespace

int main(int argc, char* argv[]) {
    Options o;
    if (!ParseArguments(argc, argv, o)) {
        std::fprintf(stderr, "usage: ostrak-fixture ASSET [--objects N] [--object-size BYTES] [--unpak] "
                             "[--large-replacement BYTES] [--broken] [--text-box] [--variant N] [--unityfs]\n");
        return 2;
    }
    if (!WriteAll(o.asset, AssetFile(o))) {
        std::fprintf(stderr, "ostrak-fixture: cannot write %s\n", o.asset.c_str());
        return 1;
    }
    if ((o.unpak || o.largeReplacement) && !WriteReplacements(o)) {
        std::fprintf(stderr, "ostrak-fixture: cannot write the replacement files of %s\n", o.asset.c_str());
        return 1;
    }
    return 0;
}
