#include "FuzzHarness.h"

#include "AssetPacker.h"
#include "SerializedFile.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
fs::path g_removeAtExit;
}

void Broken(const char* promise) {
    std::string summary = std::string("broken promise: ") + promise;
    __sanitizer_report_error_summary(summary.c_str());
    std::abort();
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) Broken("the harness could write its files");
}

bool ReadAll(const fs::path& path, Bytes& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
}

fs::path MakeWorkFolder(const char* prefix) {
    fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(&pattern[0])) Broken("the harness could make its folder");
    g_removeAtExit = pattern;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(g_removeAtExit, ignored);
    });
    return g_removeAtExit;
}

int Pack(const fs::path& asset) {
    std::string program = "ostrak", mode = "-in", file = asset.string();
    char* argv[] = {&program[0], &mode[0], &file[0], nullptr};
    CAssetPacker packer(3, argv);
    return packer.ExitCode();
}

bool IsWellFormed(Bytes bytes) {
    SerializedFile file(ImageView(bytes.data(), bytes.size()));
    if (!file.Parse()) return false;
    for (uint32_t i = 0; i < file.ObjectCount(); ++i)
        if (!file.ObjectInImage(file.ReadObjectInfo(i))) return false;
    return true;
}
