// ostrak-sample-fontbundle <file>: writes the sample patch's replacement font
// bundle (External/Fonts.assetbundle of the patch data), a web bundle holding
// a small version-9 serialized file. Its output is committed with the patch data.
#include "FontBundle.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    try {
        Bytes bundle = FontBundle("patch_cn");
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
        out.close();
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrak-sample-fontbundle: %s\n", e.what());
        return 1;
    }
    return 0;
}
