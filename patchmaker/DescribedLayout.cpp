#include "DescribedLayout.h"

#include "EntryName.h"
#include "FileManagerFiles.h"
#include "KeptNames.h"
#include "WholeFile.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {
const char kUnpakSuffix[] = "_unpak";

// The size is compared first, as the subtraction would wrap around for a text shorter than end.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Used on both sides of each comparison between description and folder, so that names differing
// only in case meet. The cast matters: tolower is undefined for the negative values that bytes of
// UTF-8 have where char is signed.
std::string Folded(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The patch folder's files and folders seen against its description.
class DescribedListing {
public:
    DescribedListing(const fs::path& folder, const PatchDescription& description, std::vector<std::string>* notes)
        : m_folder(folder), m_d(description), m_notes(notes) {
        for (const PatchDescription::Line& file : m_d.rebuild) {
            std::string replacement = ReplacementFolderOf(file.value);
            replacement.pop_back();
            m_replacementFolders[Folded(replacement)] = &file;
            m_assetFiles[Folded(file.value)] = &file;
            m_assetFileNames.push_back(file.value);
        }
    }

    bool List(std::vector<PayloadEntry>& entries, std::string& error);

private:
    bool Take(const fs::path& path, const std::string& relative, bool isFolder, std::vector<PayloadEntry>& entries,
              std::string& error);
    std::string Refusal(int line, const std::string& why) const {
        return Shown(m_folder / kDescriptionName) + ": line " + std::to_string(line) + ": " + why;
    }
    bool CheckEveryReplacementFolderFound(std::string& error) const;
    bool CheckBackgroundFound(std::string& error) const;

    fs::path m_folder;
    const PatchDescription& m_d;
    std::vector<std::string>* m_notes;
    std::map<std::string, const PatchDescription::Line*> m_replacementFolders;  // folded, without '/'
    std::map<std::string, const PatchDescription::Line*> m_assetFiles;          // folded
    std::vector<std::string> m_assetFileNames;                                   // as the lines give them
    std::map<std::string, bool> m_foundFolders;                                  // folded replacement folders seen
    std::set<std::string> m_innerFolders;  // folded: the folders of a bundle's inner files, in a replacement folder
    bool m_backgroundFound = false;
};

bool DescribedListing::Take(const fs::path& path, const std::string& relative, bool isFolder,
                            std::vector<PayloadEntry>& entries, std::string& error) {
    std::string folded = Folded(relative);
    size_t slash = relative.rfind('/');
    std::string parent = slash == std::string::npos ? std::string() : Folded(relative.substr(0, slash));
    // A bundle of several serialized files has a folder for each inside its
    // replacement folder, named after the inner file; the repacker reads only
    // the files directly in either.
    if (m_innerFolders.count(parent)) {
        if (isFolder) {
            error = Shown(path) + ": a folder inside the folder of a bundle's inner file; the repacker reads only "
                                  "the files directly in it";
            return false;
        }
        entries.push_back({relative, EntrySource::PatchData, kDosArchive | kDosHidden, std::string()});
        return true;
    }
    if (m_replacementFolders.count(parent)) {
        if (isFolder) {
            m_innerFolders.insert(folded);
            entries.push_back({relative + "/", EntrySource::Folder, kDosDirectory | kDosHidden, std::string()});
            return true;
        }
        entries.push_back({relative, EntrySource::PatchData, kDosArchive | kDosHidden, std::string()});
        return true;
    }
    if (isFolder) {
        bool replacement = m_replacementFolders.count(folded) != 0;
        if (!replacement && EndsWith(folded, kUnpakSuffix)) {
            error = Refusal(m_d.rebuildSection, "the folder " + relative + "/ is the replacement folder of " +
                                                    relative.substr(0, relative.size() - 6) +
                                                    ", which no [rebuild] line names");
            return false;
        }
        if (replacement) m_foundFolders[folded] = true;
        entries.push_back({relative + "/", EntrySource::Folder, kDosDirectory | (replacement ? kDosHidden : 0u),
                           std::string()});
        return true;
    }
    auto asset = m_assetFiles.find(folded);
    if (asset != m_assetFiles.end()) {
        error = Refusal(asset->second->line, relative + " is rebuilt by the repacker from its replacement folder; "
                                                        "the patch cannot carry the file itself");
        return false;
    }
    if (folded == Folded(RepackerEntryName(m_d))) {
        error = Shown(path) + ": the payload puts the repacker there, from its own program file";
        return false;
    }
    entries.push_back({relative, EntrySource::PatchData, kDosArchive, std::string()});
    return true;
}

bool DescribedListing::List(std::vector<PayloadEntry>& entries, std::string& error) {
    std::error_code failure;
    fs::recursive_directory_iterator it(m_folder, failure), end;
    for (; !failure && it != end; it.increment(failure)) {
        std::string relative = it->path().lexically_relative(m_folder).generic_u8string();
        std::error_code kindFailure;
        bool isFolder = it->is_directory(kindFailure);
        if (!isFolder && !it->is_regular_file(kindFailure)) {
            error = Shown(it->path()) + ": neither a file nor a folder";
            return false;
        }
        if (!isFolder && IsFileManagerFile(relative)) {
            NoteLeftOut(it->path(), m_notes);
            continue;
        }
        if (relative == kDescriptionName) continue;
        if (!isFolder && m_d.background.Given() && Folded(relative) == Folded(m_d.background.value)) {
            m_backgroundFound = true;
            continue;
        }
        std::string reason;
        if (!CheckEntryName(relative + (isFolder ? "/" : ""), reason)) {
            error = Shown(it->path()) + ": " + reason;
            return false;
        }
        reason = KeptNameFault(relative, m_assetFileNames);
        if (!reason.empty()) {
            error = Shown(it->path()) + ": " + reason;
            return false;
        }
        if (!isFolder && !CheckPatchFileSize(it->path(), error)) return false;
        if (!Take(it->path(), relative, isFolder, entries, error)) return false;
    }
    if (failure) {
        error = Shown(m_folder) + ": cannot list the patch data (" + failure.message() + ")";
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const PayloadEntry& a, const PayloadEntry& b) { return a.name < b.name; });
    return CheckEveryReplacementFolderFound(error) && CheckBackgroundFound(error);
}

bool DescribedListing::CheckEveryReplacementFolderFound(std::string& error) const {
    for (const PatchDescription::Line& file : m_d.rebuild) {
        std::string replacement = ReplacementFolderOf(file.value);
        replacement.pop_back();
        // Looks up the folded name, the same form in which Take recorded it.
        if (m_foundFolders.count(Folded(replacement))) continue;
        error = Refusal(file.line, file.value + " has no replacement folder " + replacement + "/ in the patch folder");
        return false;
    }
    return true;
}

bool DescribedListing::CheckBackgroundFound(std::string& error) const {
    if (!m_d.background.Given() || m_backgroundFound) return true;
    error = Refusal(m_d.background.line, "the background " + m_d.background.value + " is not a file of the patch folder");
    return false;
}
}  // namespace

bool IsDescribedPatchFolder(const fs::path& patchFolder) {
    std::error_code failure;
    return fs::exists(patchFolder / kDescriptionName, failure);
}

bool ReadPatchFolderDescription(const fs::path& patchFolder, PatchDescription& description, std::string& error) {
    fs::path path = patchFolder / kDescriptionName;
    Bytes bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    std::string why;
    if (ReadPatchDescription(std::string(bytes.begin(), bytes.end()), description, why)) return true;
    error = Shown(path) + ": " + why;
    return false;
}

bool PlanDescribedPayload(const PayloadSources& sources, std::vector<PayloadEntry>& entries, std::string& error,
                          std::vector<std::string>* notes) {
    PatchDescription description;
    if (!ReadPatchFolderDescription(sources.patchDataFolder, description, error)) return false;
    std::vector<PayloadEntry> listed;
    // The listing keeps a reference to description, which therefore has to be filled before this
    // and stay alive until List returns.
    DescribedListing listing(sources.patchDataFolder, description, notes);
    if (!listing.List(listed, error) || !CheckRepackerFile(sources.repackerPath, error)) return false;
    // Up to here entries is untouched, so a refusal by the listing or the repacker check leaves
    // the caller's list as it was.
    entries.clear();
    // Hidden, like the work files: the installer reads it and never extracts it.
    entries.push_back({kDescriptionName, EntrySource::Text, kDosArchive | kDosHidden, WritePatchDescription(description)});
    // Only the listed part was sorted; the description stays first and the repacker last whatever
    // their names are.
    entries.insert(entries.end(), listed.begin(), listed.end());
    entries.push_back({RepackerEntryName(description), EntrySource::Repacker, kDosArchive | kDosHidden, std::string()});
    // Runs on the finished list, so that the two added entries are compared with the patch's own
    // files as well.
    return CheckEntriesApart(sources.patchDataFolder, entries, error);
}
