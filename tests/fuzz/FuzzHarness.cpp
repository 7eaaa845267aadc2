#include "FuzzHarness.h"

#include "AssetPacker.h"
#include "SerializedFile.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
TempFolder* g_workFolder = nullptr;
}

void Broken(const char* promise) {
    std::string summary = std::string("broken promise: ") + promise;
    __sanitizer_report_error_summary(summary.c_str());
    std::abort();
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    CStringA cause;
    if (!WriteWholeFile(path.string().c_str(), bytes, cause)) Broken("the harness could write its files");
}

bool ReadAll(const fs::path& path, Bytes& bytes) {
    CStringA cause;
    return ReadWholeFile(path.string().c_str(), bytes, cause);
}

fs::path MakeWorkFolder(const char* prefix) {
    std::error_code ignored;
    try {
        g_workFolder = new TempFolder(prefix, fs::is_directory("/dev/shm", ignored) ? "/dev/shm" : "");
    } catch (const std::exception&) {
        Broken("the harness could make its folder");
    }
    std::atexit([] { delete g_workFolder; });
    return g_workFolder->Path();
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
