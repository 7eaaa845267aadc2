/*
 * Builds the demo game's three files in memory and writes them below one root folder. Each goes
 * through WriteFile, which makes the parent folder first and turns a failure into a reason in
 * error. The font bundle is built before anything is written, so an exception there leaves the
 * folder untouched.
 */
#include "DemoGame.h"

#include "DemoObjects.h"
#include "FontBundle.h"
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

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        error = "cannot create " + path.parent_path().string() + ": " + ec.message();
        return false;
    }
    CStringA cause;
    if (WriteWholeFile(path.string().c_str(), bytes, cause)) return true;
    error = "cannot write " + path.string() + ": " + cause.GetString();
    return false;
}

// The game keeps its language list encrypted; the patch only checks that it exists.
Bytes LangsFile() {
    DemoRandom random(0x4C616E67u);
    return random.Fill(kLangsSize);
}
}  // namespace

bool WriteDemoGame(const std::string& folder, std::string& error) {
    std::filesystem::path root(folder);
    Bytes fonts;
    try {
        fonts = FontBundle(kDemoFontLabel);
    } catch (const std::exception& e) {
        error = std::string("font bundle: ") + e.what();
        return false;
    }
    // The chain stops at the first failed write: error keeps that file's reason and later files
    // are not written, while earlier ones stay in place.
    return WriteFile(root / kDemoLangsPath, LangsFile(), error) &&
           WriteFile(root / kDemoFontsPath, fonts, error) &&
           WriteFile(root / kDemoResourcesPath, ResourcesAssetsFile(), error);
}
