// ostrak-large-asset: the asset file of the large-file tests.
//
//   ostrak-large-asset make ASSET SIZE_MIB
//       writes ASSET, of about SIZE_MIB MiB, and ASSET_unpak/ with the
//       replacement files of its two text assets and two textures
//   ostrak-large-asset check BACKUP REBUILT SIZE_MIB
//       checks that REBUILT is BACKUP rebuilt with those replacements
//       (exit code 1 and a line per fault when it is not)
#include "CheckRebuild.h"
#include "MakeLargeAsset.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {
const char kUsage[] = "usage: ostrak-large-asset make ASSET SIZE_MIB\n"
                      "       ostrak-large-asset check BACKUP REBUILT SIZE_MIB\n";

bool ParseSize(const char* text, uint64_t& bytes) {
    char* end = nullptr;
    unsigned long long mib = std::strtoull(text, &end, 10);
    if (*text == 0 || *end != 0 || mib < 64 || mib >= 4095) return false;
    bytes = uint64_t(mib) << 20;
    return true;
}

int Make(const std::string& asset, uint64_t size) {
    LargeAssetPlan plan = PlanLargeAsset(size);
    MakeLargeAsset(plan, asset);
    std::printf("%s: %zu objects; replacement files:", asset.c_str(), plan.objects.size());
    for (const PlannedObject& o : plan.objects)
        if (o.IsReplaced()) std::printf(" %s", o.replacementName.c_str());
    std::printf("\n");
    return 0;
}
}  // namespace

int main(int argc, char* argv[]) {
    uint64_t size = 0;
    std::string command = argc > 1 ? argv[1] : "";
    bool make = command == "make" && argc == 4 && ParseSize(argv[3], size);
    bool check = command == "check" && argc == 5 && ParseSize(argv[4], size);
    if (!make && !check) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        if (make) return Make(argv[2], size);
        return CheckRebuild(PlanLargeAsset(size), argv[2], argv[3]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrak-large-asset: %s\n", e.what());
        return 1;
    }
}
