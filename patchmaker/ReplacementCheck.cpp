#include "ReplacementCheck.h"

#include "CheckReport.h"
#include "DescribedLayout.h"
#include "PatchCheck.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
const char kBuiltInAssetFile[] = "Brinefall_Data/resources.assets";

// The asset files the patch rebuilds, relative to the game folder.
bool RebuiltFiles(const fs::path& patchFolder, std::vector<std::string>& files, bool& described, std::string& error) {
    described = IsDescribedPatchFolder(patchFolder);
    if (!described) {
        files = {kBuiltInAssetFile};
        return true;
    }
    PatchDescription description;
    if (!ReadPatchFolderDescription(patchFolder, description, error)) return false;
    for (const PatchDescription::Line& file : description.rebuild) files.push_back(file.value);
    return true;
}

bool Exists(const fs::path& path) {
    std::error_code failure;
    return fs::is_regular_file(path, failure);
}

bool CheckOne(const fs::path& asset, const fs::path& folder, std::ostream& out, int& errors, std::string& error) {
    fs::path backup = asset;
    backup += "_bak";
    if (!Exists(asset) && !Exists(backup)) {
        error = Shown(asset) + ": missing, and so is its backup; --check-against names the game folder";
        return false;
    }
    CheckResult result = PatchCheck(asset.string().c_str(), folder.string().c_str()).Run();
    out << FormatCheckText(result);
    errors += result.Count(CheckStatus::Error);
    return true;
}
}  // namespace

bool CheckReplacementFolders(const fs::path& patchFolder, const fs::path& against, std::ostream& out,
                             std::string& error) {
    std::vector<std::string> files;
    bool described = false;
    if (!RebuiltFiles(patchFolder, files, described, error)) return false;
    std::error_code failure;
    bool gameFolder = fs::is_directory(against, failure);
    if (!gameFolder && (described || !Exists(against))) {
        error = Shown(against) + ": " + (Exists(against) ? "not a folder" : "missing") +
                "; --check-against names the game folder";
        return false;
    }
    int errors = 0;
    for (const std::string& file : files) {
        fs::path asset = gameFolder ? against / fs::u8path(file) : against;
        if (!CheckOne(asset, patchFolder / fs::u8path(ReplacementFolderOf(file)), out, errors, error)) return false;
    }
    if (errors == 0) return true;
    error = "the check against " + Shown(against) + " found " + std::to_string(errors) +
            " error(s) in the patch's replacement files; nothing was written";
    return false;
}
