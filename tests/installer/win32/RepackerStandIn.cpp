// Stands in for the repacker in the installation's tests, run as the
// installation runs it: "-in <asset file>". It checks what the real repacker
// needs (its arguments, the replacement folder still in place), then ends with
// the code in the environment variable QIMBAL_STAND_IN_EXIT (0 when unset).
// On 0 it prints the progress texts of a rebuild of four objects and
// rewrites the asset file, as a rebuild does; on any other code it leaves it
// alone, as a failed pack restores it, and says why as the repacker does.
#include "RepackProgressText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
const int kWrongArguments = 3;
const int kNoReplacements = 4;
const int kCannotWrite = 5;
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || std::strcmp(argv[1], "-in") != 0) return kWrongArguments;
    std::string asset = argv[2];
    std::FILE* replacement = std::fopen((asset + "_unpak\\372_common.xml").c_str(), "rb");
    if (!replacement) return kNoReplacements;
    std::fclose(replacement);

    const char* code = std::getenv("QIMBAL_STAND_IN_EXIT");
    int exitCode = code ? std::atoi(code) : 0;
    if (exitCode != 0) {
        // As the repacker reports a failed file: why on its standard error,
        // then the result line ("发生错误: ", in code page 936).
        std::fprintf(stderr, "resources.assets: the asset file %s: the stand-in was told to fail\n", asset.c_str());
        std::printf("\xb7\xa2\xc9\xfa\xb4\xed\xce\xf3: resources.assets\r\n");
        return exitCode;
    }
    for (int percent = 25; percent <= 100; percent += 25) {
        std::printf(kRepackProgressFormat, percent);
        std::fflush(stdout);
    }
    std::FILE* rebuilt = std::fopen(asset.c_str(), "wb");
    if (!rebuilt) return kCannotWrite;
    std::fputs("rebuilt", rebuilt);
    std::fclose(rebuilt);
    return 0;
}
