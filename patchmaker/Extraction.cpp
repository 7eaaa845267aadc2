#include "Extraction.h"

#include "EntryName.h"
#include "PayloadLayout.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
bool CheckTarget(const fs::path& folder, std::string& error) {
    std::error_code failure;
    if (!fs::exists(folder, failure)) return true;
    if (!fs::is_directory(folder, failure)) {
        error = Shown(folder) + ": exists and is not a folder";
        return false;
    }
    if (!fs::is_empty(folder, failure) || failure) {
        error = Shown(folder) + ": not empty; extract into a new or empty folder so no file is overwritten";
        return false;
    }
    return true;
}

bool CheckNames(const std::vector<ArchiveEntry>& entries, std::string& error) {
    std::vector<std::string> names;
    for (const ArchiveEntry& entry : entries) {
        std::string reason;
        if (!CheckEntryName(entry.name, reason)) {
            error = "entry \"" + entry.name + "\": " + reason;
            return false;
        }
        names.push_back(entry.name);
    }
    std::string reason;
    if (CheckEntryNamesApart(names, reason)) return true;
    error = "the archive: " + reason;
    return false;
}

bool WriteEntry(const ArchiveEntry& entry, const fs::path& folder, std::string& error) {
    fs::path target = folder / fs::u8path(entry.name);
    std::error_code failure;
    fs::create_directories(entry.IsFolder() ? target : target.parent_path(), failure);
    if (failure) {
        error = Shown(target) + ": cannot create its folder (" + failure.message() + ")";
        return false;
    }
    if (entry.IsFolder()) return true;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(entry.data.data()), std::streamsize(entry.data.size()));
    out.close();
    if (!out) {
        error = Shown(target) + ": cannot write";
        return false;
    }
    return true;
}
}  // namespace

bool ExtractEntries(const std::vector<ArchiveEntry>& entries, const fs::path& folder, std::string& error) {
    if (!CheckNames(entries, error) || !CheckTarget(folder, error)) return false;
    for (const ArchiveEntry& entry : entries)
        if (!WriteEntry(entry, folder, error)) return false;
    return true;
}
