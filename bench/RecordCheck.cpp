// ostrak-bench-check <asset file>: the time of the check a pack makes before
// it rebuilds, where the asset file's size is that of the rebuild its record
// names: the whole file read for its CRC-32C. Prints the seconds and the sum.
#include "AssetFileOrigin.h"
#include "Crc32c.h"

#include <chrono>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <asset file>\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    FileChecksum sum;
    CStringA cause;
    if (!ChecksumOfFile(argv[1], sum, cause)) {
        std::fprintf(stderr, "ostrak-bench-check: %s: %s\n", argv[1], cause.GetString());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%.4f %llu %08x %s\n", took.count(), static_cast<unsigned long long>(sum.size), sum.crc32c,
                Crc32cInHardware() ? "processor" : "table");
    return 0;
}
