// ostrak-import-check <program> [--side-by-side <dll>]...
// Lists the DLLs in the program's import and delay-load tables and checks each
// against ImportPolicy.h, and checks that the program embeds a manifest that
// asks for the invoker's rights (ProgramManifest.h). Exits 0 when all holds,
// 1 when not or the program cannot be read, 2 on a usage error.
#include "ImportPolicy.h"
#include "ProgramImports.h"
#include "ProgramManifest.h"
#include "WholeFile.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {
bool CheckAll(const std::vector<std::string>& names, const char* table, const std::vector<std::string>& sideBySide) {
    bool allowed = true;
    for (const std::string& name : names) {
        bool ok = IsAllowedImport(name, sideBySide);
        std::printf("  %-13s %-20s %s\n", table, name.c_str(), ok ? "allowed" : "NOT ALLOWED: could be planted beside the program");
        allowed = allowed && ok;
    }
    return allowed;
}

bool CheckManifest(const Bytes& bytes) {
    std::string manifest, error;
    bool embedded = ReadEmbeddedManifest(bytes, manifest, error);
    bool asInvoker = embedded && RequestsAsInvoker(manifest);
    if (!embedded)
        std::printf("  manifest      NOT EMBEDDED: %s; Windows would read one planted beside the program\n", error.c_str());
    else
        std::printf("  manifest      embedded, %s\n", asInvoker ? "asInvoker" : "NOT asInvoker");
    return asInvoker;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s <program> [--side-by-side <dll>]...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> sideBySide;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--side-by-side") != 0) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
        sideBySide.push_back(argv[i + 1]);
    }
    Bytes bytes;
    try {
        bytes = ReadFileBytes(argv[1]);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    ProgramImports imports;
    std::string error;
    if (!ReadProgramImports(ImageView(bytes.data(), bytes.size()), imports, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("%s\n", argv[1]);
    bool allowed = CheckAll(imports.imported, "import", sideBySide);
    allowed = CheckAll(imports.delayLoaded, "delay-load", sideBySide) && allowed;
    allowed = CheckManifest(bytes) && allowed;
    std::printf("%s\n", allowed ? "PASS" : "FAIL");
    return allowed ? 0 : 1;
}
