/*
 * Picks the row of field positions for a file from its format and engine stamp. Format 9 takes the
 * first row outright; for others EngineOfFile supplies a version, and the last range begun by it
 * wins, so kLayouts must stay in ascending order.
 */
#include "EngineLayouts.h"

#include <cstdlib>

namespace {
//  first   ptr  script  name  hash  comp  path   shader  font
const EngineLayout kLayouts[] = {
    {"3.5",    8,  12, 20,  4, 12, true,  true,  true},
    {"5.0",    12, 16, 28, 16, 16, true,  true,  false},
    {"5.5",    12, 16, 28, 16, 12, true,  false, false},
    {"2017.1", 12, 16, 28, 16, 12, false, false, false},
};

// The first engine of each later format, for a file that names none.
const char* FirstEngineOfFormat(uint32_t format) {
    return format <= 15 ? "5.0" : format <= 18 ? "5.5" : "2019.1";
}

// Missing parts count as 0 and letters end the number: "2017.1" gives 2017, 1, 0.
void ReadNumbers(const char* version, long numbers[3]) {
    const char* at = version;
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        numbers[i] = std::strtol(at, &end, 10);
        at = *end == '.' ? end + 1 : end;
    }
}
}  // namespace

bool EngineOlder(const char* a, const char* b) {
    long x[3], y[3];
    ReadNumbers(a, x);
    ReadNumbers(b, y);
    for (int i = 0; i < 3; ++i)
        if (x[i] != y[i]) return x[i] < y[i];
    return false;
}

const EngineLayout& FormatNineLayout() { return kLayouts[0]; }

const char* EngineOfFile(uint32_t format, const char* engineVersion) {
    return std::strtol(engineVersion, nullptr, 10) > 0 ? engineVersion : FirstEngineOfFormat(format);
}

const EngineLayout& LayoutOfEngine(uint32_t format, const char* engineVersion) {
    if (format == 9) return kLayouts[0];
    const char* version = EngineOfFile(format, engineVersion);
    const EngineLayout* found = &kLayouts[1];
    // The "4.9" test keeps out the format 9 row. "2018.4" passes the other three and ends on
    // "2017.1".
    for (const EngineLayout& layout : kLayouts)
        if (!EngineOlder(version, layout.firstEngine) && EngineOlder("4.9", layout.firstEngine)) found = &layout;
    return *found;
}
