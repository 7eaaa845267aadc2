#include "TextureLayouts.h"

#include "EngineLayouts.h"

namespace {
// From the engine's files of each range, every texture read to its exact size.
const TextureLayout kRows[] = {
    {"3.5", "WHCFmbbAii6iiD"},
    {"5.0", "WHCFmbbAii6iiD"},
    {"5.2", "WHCFMbbAii6iiD"},                    // a mip count instead of the flag
    {"5.3", "WHCFMbbAii6iiDS"},                   // textures may stream from a .resS file
    {"5.5", "WHCFMbAii6iiDS"},                    // m_ReadAllowed gone
    {"2017.1", "WHCFMbAii8iiDS"},                 // wrap modes U, V and W
    {"2017.3", "ibAWHCFMbAii8iiDS"},              // the fallback format and downscale flag
    {"2018.2", "ibAWHCFMbbAiii8iiDS"},            // streaming mipmaps and their priority
    {"2019.3", "ibAWHCFMbbbAiii8iiDS"},           // ignore the master texture limit
    {"2019.4.9", "ibAWHCFMbbbbAiii8iiDS"},        // preprocessed
    {"2020.1", "ibAWHCiFMbbbbAiii8iiDL"},         // mips stripped; 64-bit stream offset
    {"2020.2", "ibbAWHCiFMbbbbAiii8iiyDL"},       // alpha optional; the platform blob
    {"2022.2", "ibbAWHCiFMbbbAsbAiii8iiyDL"},     // the mipmap limit group
    {"2023.2", "bAWHCiFMbbbAsbAiii8iiyDL"},       // the fallback pair gone
};
}  // namespace

const TextureLayout& FormatNineTextureLayout() { return kRows[0]; }

const TextureLayout& TextureLayoutOfEngine(uint32_t format, const char* engineVersion) {
    if (format == 9) return kRows[0];
    const char* version = EngineOfFile(format, engineVersion);
    const TextureLayout* found = &kRows[1];
    for (const TextureLayout& row : kRows)
        if (row.firstEngine != kRows[0].firstEngine && !EngineOlder(version, row.firstEngine)) found = &row;
    return *found;
}
