/*
 * Turns a patch data folder and a repacker path into the ordered list of archive entries, stopping
 * at the first problem. PlanPayload hands a folder with a description to PlanDescribedPayload. For
 * the built-in patch it lists the folder, looks for the required files in that list, checks the
 * repacker and only then builds the entries. The listing has to be sorted before the required
 * files are looked up, and the names are compared with each other last, when the fixed entries are
 * in the list too.
 */
#include "PayloadLayout.h"

#include "DescribedLayout.h"
#include "EntryName.h"
#include "FileManagerFiles.h"
#include "PatchDescription.h"
#include "PayloadLimits.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {
const char kFontBundle[] = "External/Fonts.assetbundle";
const char kReplacementFolder[] = "Brinefall_Data/resources.assets_unpak/";
const char kRepacker[] = "Brinefall_Data/Ostrak.exe";

// The folders of the patch data and the one file outside the replacement folder.
bool HasPlaceInPayload(const std::string& relative, bool isFolder) {
    // relative has no trailing slash but kReplacementFolder ends in one, so one is added before
    // the two are compared.
    if (isFolder)
        return relative == "External" || relative == "Brinefall_Data" ||
               relative + "/" == kReplacementFolder;
    if (relative == kFontBundle) return true;
    std::string folder = kReplacementFolder;
    // Only files directly in the folder pass: after the prefix, "372_common.xml" holds no slash,
    // while "sub/a.xml" does and is refused.
    return relative.compare(0, folder.size(), folder) == 0 && relative.find('/', folder.size()) == std::string::npos;
}

}  // namespace

void NoteLeftOut(const fs::path& file, std::vector<std::string>* notes) {
    if (notes) notes->push_back(Shown(file) + ": " + kFileManagerFileNote);
}

bool CheckPatchFileSize(const fs::path& path, std::string& error) {
    std::error_code failure;
    uint64_t size = fs::file_size(path, failure);
    if (failure) {
        error = Shown(path) + ": cannot read its size (" + failure.message() + ")";
        return false;
    }
    if (!CheckEntrySize(size, error)) {
        // CheckEntrySize knows only the figure, so the path is put in front of its message here.
        error = Shown(path) + ": " + error;
        return false;
    }
    return true;
}

namespace {
// Checked against the files listed, so that a required file reached only
// through a linked folder, which the listing does not enter, counts as missing.
bool CheckRequiredFiles(const fs::path& folder, const std::vector<std::string>& files, std::string& error) {
    for (const std::string& name : RequiredPatchFiles()) {
        // The binary search relies on files being in the order ListPatchFiles sorted them into.
        if (!std::binary_search(files.begin(), files.end(), name)) {
            error = Shown(folder / fs::u8path(name)) + ": missing; every patch carries this file";
            return false;
        }
    }
    return true;
}

// Every file and folder of the patch data, checked against the payload's
// places and the installer's limits; the files in name order.
bool ListPatchFiles(const fs::path& folder, std::vector<std::string>& files, std::vector<std::string>* notes,
                    std::string& error) {
    std::error_code failure;
    fs::recursive_directory_iterator it(folder, failure), end;
    // The error code overloads end the loop on a failure instead of throwing, so failure has to be
    // tested again after it; otherwise a listing cut short would pass as complete.
    for (; !failure && it != end; it.increment(failure)) {
        // UTF-8 with forward slashes, the form of the constants above and of the names in the
        // archive.
        std::string relative = it->path().lexically_relative(folder).generic_u8string();
        std::error_code kindFailure;
        bool isFolder = it->is_directory(kindFailure);
        // Comes before the other checks, so that such a file is noted and skipped rather than
        // refused for having no place. A folder is never skipped this way.
        if (!isFolder && IsFileManagerFile(relative)) {
            NoteLeftOut(it->path(), notes);
            continue;
        }
        // An entry whose kind cannot be read answers false to both questions and is refused here
        // as well.
        if (!isFolder && !it->is_regular_file(kindFailure)) {
            error = Shown(it->path()) + ": neither a file nor a folder";
            return false;
        }
        std::string reason;
        // A folder's archive name ends in a slash, so it is checked in that form.
        if (!CheckEntryName(relative + (isFolder ? "/" : ""), reason)) {
            error = Shown(it->path()) + ": " + reason;
            return false;
        }
        // This also refuses a Brinefall_Data/Ostrak.exe lying in the patch folder, so the plan's
        // repacker entry comes from repackerPath alone.
        if (!HasPlaceInPayload(relative, isFolder)) {
            error = Shown(it->path()) + ": the payload has no place for it; a patch holds " + kFontBundle +
                    " and the files of " + kReplacementFolder + " only; the repacker is added from its own program file";
            return false;
        }
        if (!isFolder && !CheckPatchFileSize(it->path(), error)) return false;
        if (!isFolder) files.push_back(relative);
    }
    if (failure) {
        error = Shown(folder) + ": cannot list the patch data (" + failure.message() + ")";
        return false;
    }
    std::sort(files.begin(), files.end());
    return true;
}
}  // namespace

// A file system that keeps case apart can hold twins the game folder cannot.
bool CheckEntriesApart(const fs::path& folder, const std::vector<PayloadEntry>& entries, std::string& error) {
    std::vector<std::string> names;
    for (const PayloadEntry& entry : entries) names.push_back(entry.name);
    std::string reason;
    if (CheckEntryNamesApart(names, reason)) return true;
    error = Shown(folder) + ": " + reason;
    return false;
}

bool CheckRepackerFile(const fs::path& repacker, std::string& error) {
    std::error_code failure;
    // The error code overload returns false on failure instead of throwing, so a path that cannot
    // be examined is refused like an absent one. A folder at that path is refused too.
    if (!fs::is_regular_file(repacker, failure)) {
        error = Shown(repacker) + ": missing; the payload carries the repacker";
        return false;
    }
    return CheckPatchFileSize(repacker, error);
}

const std::vector<std::string>& RequiredPatchFiles() {
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<std::string> files = {
        kFontBundle,
        "Brinefall_Data/resources.assets_unpak/372_common.xml",
        "Brinefall_Data/resources.assets_unpak/382_Texts.xml",
        "Brinefall_Data/resources.assets_unpak/391_succes.xml",
        "Brinefall_Data/resources.assets_unpak/395_Tutos.xml",
    };
    return files;
}

bool PlanPayload(const PayloadSources& sources, std::vector<PayloadEntry>& entries, std::string& error,
                 std::vector<std::string>* notes) {
    std::error_code failure;
    if (!fs::is_directory(sources.patchDataFolder, failure)) {
        error = Shown(sources.patchDataFolder) + ": not a folder of patch data";
        return false;
    }
    // Nothing below applies to a described folder, neither the required files nor the fixed
    // entries.
    if (IsDescribedPatchFolder(sources.patchDataFolder))
        return PlanDescribedPayload(sources, entries, error, notes);
    std::vector<std::string> files;
    // The order matters: the listing fills files for the next check. notes may already hold lines
    // when a later check refuses.
    if (!ListPatchFiles(sources.patchDataFolder, files, notes, error) ||
        !CheckRequiredFiles(sources.patchDataFolder, files, error) || !CheckRepackerFile(sources.repackerPath, error))
        return false;

    // Assigning drops whatever the caller's vector held. Each folder stands before the files
    // inside it, because the installer extracts in archive order.
    entries = {
        {"External/", EntrySource::Folder, kDosDirectory},
        {kFontBundle, EntrySource::PatchData, kDosArchive},
        {"Brinefall_Data/", EntrySource::Folder, kDosDirectory},
        // Hidden so that a player browsing the game folder does not see the work files.
        {kReplacementFolder, EntrySource::Folder, kDosDirectory | kDosHidden},
    };
    // The font bundle is already in the plan, without the hidden attribute, so it is skipped here.
    // With just the five required files the plan has 4 fixed entries, 4 texts and the repacker, 9
    // in all.
    for (const std::string& name : files)
        if (name != kFontBundle) entries.push_back({name, EntrySource::PatchData, kDosArchive | kDosHidden});
    entries.push_back({kRepacker, EntrySource::Repacker, kDosArchive | kDosHidden});
    return CheckEntriesApart(sources.patchDataFolder, entries, error);
}

const char* PatchReplacementFolder() { return kReplacementFolder; }
