/*
 * Builds the demo game's three files in memory and writes them below the given folder, with the
 * language file filled from a fixed seed so that it repeats between runs.
 */
#include "DemoGame.h"

#include "DemoObjects.h"
#include "FontBundle.h"
#include "GameFileWriter.h"
#include "ResourcesAssets.h"
#include "WholeFile.h"

#include <filesystem>
#include <stdexcept>

const char kDemoLangsPath[] = "External/Langs.enc";
const char kDemoFontsPath[] = "External/Fonts.assetbundle";
const char kDemoResourcesPath[] = "Brinefall_Data/resources.assets";
const char kDemoFontLabel[] = "BrinefallSans";

namespace {
const size_t kLangsSize = 384;

// The game keeps its language list encrypted; the patch only checks that it exists.
Bytes LangsFile() {
    DemoRandom random(0x4C616E67u);
    return random.Fill(kLangsSize);
}
}  // namespace

bool WriteDemoGame(const std::string& folder, std::string& error) {
    std::filesystem::path root(folder);
    // The bundle is built before the first write, so its failure leaves the folder as it was. A
    // later write failure stops the chain and keeps the files already written.
    Bytes fonts;
    try {
        fonts = FontBundle(kDemoFontLabel);
    } catch (const std::exception& e) {
        error = std::string("font bundle: ") + e.what();
        return false;
    }
    return WriteGameFile(root / kDemoLangsPath, LangsFile(), error) &&
           WriteGameFile(root / kDemoFontsPath, fonts, error) &&
           WriteGameFile(root / kDemoResourcesPath, ResourcesAssetsFile(), error);
}
