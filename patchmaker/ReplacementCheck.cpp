#include "ReplacementCheck.h"

#include "AnsiPath.h"
#include "CheckCommand.h"
#include "CheckReport.h"
#include "DescribedLayout.h"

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

// A check that found no replacement file has vouched for nothing: the folder
// was not there, or could not be read, or the asset file could not be.
bool ReplacementFileChecked(const CheckResult& result) {
    for (const CheckFinding& finding : result.findings)
        if (finding.hasFile) return true;
    return false;
}

bool Exists(const fs::path& path) {
    std::error_code failure;
    return fs::is_regular_file(path, failure);
}

const char kSeparator[] = {static_cast<char>(fs::path::preferred_separator), 0};

void EndWithSeparator(std::string& path) {
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += kSeparator;
}

// An asset file that is only there as its backup (the check reads that) is
// named in its folder's form and by its own name, which the name rule keeps
// in plain ASCII.
bool AnsiAssetPath(const fs::path& asset, std::string& ansi, std::string& error) {
    if (Exists(asset)) return AnsiPathOf(asset, ansi, error);
    if (!AnsiPathOf(asset.parent_path(), ansi, error)) return false;
    EndWithSeparator(ansi);
    ansi += asset.filename().string();
    return true;
}

// What stops the installer: errors, and the warnings that stop a patch, by file.
struct Stops {
    int errors = 0;
    std::vector<std::string> warned;  // "<replacement folder>/<file>"
};

bool CheckOne(const fs::path& asset, const fs::path& folder, std::ostream& out, Stops& stops, std::string& error) {
    fs::path backup = asset;
    backup += "_bak";
    if (!Exists(asset) && !Exists(backup)) {
        error = Shown(asset) + ": missing, and so is its backup; --check-against names the game folder";
        return false;
    }
    // The check reads its paths through the system's ANSI calls, its folder
    // path with a separator at its end.
    std::string assetFile, folderPath;
    if (!AnsiAssetPath(asset, assetFile, error) || !AnsiPathOf(folder, folderPath, error)) return false;
    EndWithSeparator(folderPath);
    std::vector<CheckResult> results;
    CheckAssetFile(assetFile.c_str(), folderPath.c_str(), results);
    bool checked = false;
    for (const CheckResult& result : results) {
        out << FormatCheckText(result);
        checked = checked || ReplacementFileChecked(result);
        stops.errors += result.Count(CheckStatus::Error);
        for (const CheckFinding& finding : result.findings)
            if (finding.status == CheckStatus::Warning && finding.stopsPatch)
                stops.warned.push_back(std::string(result.folder.GetString()) + finding.file.GetString());
    }
    if (checked) return true;
    error = "the check against " + Shown(asset) + " found no replacement file to check in " + Shown(folder) +
            "; nothing was written";
    return false;
}
}  // namespace

bool CheckReplacementFolders(const fs::path& patchFolder, const fs::path& against, bool acceptWarnings,
                             std::ostream& out, std::string& error) {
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
    Stops stops;
    for (const std::string& file : files) {
        fs::path asset = gameFolder ? against / fs::u8path(file) : against;
        if (!CheckOne(asset, patchFolder / fs::u8path(ReplacementFolderOf(file)), out, stops, error)) return false;
    }
    if (stops.errors > 0) {
        error = "the check against " + Shown(against) + " found " + std::to_string(stops.errors) +
                " error(s) in the patch's replacement files; nothing was written";
        return false;
    }
    if (stops.warned.empty() || acceptWarnings) return true;
    error = "the check against " + Shown(against) + " could not vouch for " + std::to_string(stops.warned.size()) +
            " replacement file(s), which a player's game may fail on:";
    for (const std::string& file : stops.warned) error += "\n  " + file;
    error += "\nlook at each (the warnings above say why); --accept-warnings builds the installer anyway; "
             "nothing was written";
    return false;
}
