/*
 * Unpacks a payload into a folder in two passes over the archive. The first reads only the
 * directory, so that names and target are checked before anything touches the disk; the second
 * streams the data through FolderWriter. If the second pass fails, RemoveWritten undoes it, which
 * depends on CheckTarget having found the folder missing or empty.
 */
#include "Extraction.h"

#include "ArchiveReader.h"
#include "EntryName.h"
#include "PayloadLayout.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// existed is kept for the clean-up, which has to know whether the folder itself was already there.
bool CheckTarget(const fs::path& folder, bool& existed, std::string& error) {
    std::error_code failure;
    existed = fs::exists(folder, failure);
    if (!existed) return true;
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

// Judges each name alone first and then all of them together, since two acceptable names can still
// land on one file. An entry that will be left out is checked too.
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

// The entries written under folder as they come from the archive.
class FolderWriter : public EntryDataSink {
public:
    FolderWriter(const fs::path& folder, const std::string& leftOut) : m_folder(folder), m_leftOut(leftOut) {}

    bool StartEntry(const ArchiveEntry& entry, std::string& error) override {
        m_skipping = !m_leftOut.empty() && entry.name == m_leftOut;
        if (m_skipping) return true;
        // CheckNames has passed every name before the first call here, and the join relies on that
        // to stay under m_folder.
        m_target = m_folder / fs::u8path(entry.name);
        std::error_code failure;
        // An archive may list a file without an entry for its folder, so the parent is created
        // too. A folder that already exists is not a failure.
        fs::create_directories(entry.IsFolder() ? m_target : m_target.parent_path(), failure);
        if (failure) {
            error = Shown(m_target) + ": cannot create its folder (" + failure.message() + ")";
            return false;
        }
        ++m_entries;
        if (entry.IsFolder()) return true;
        m_file.open(m_target, std::ios::binary | std::ios::trunc);
        return m_file ? true : Unwritable(error);
    }
    bool WritePiece(const uint8_t* bytes, size_t count, std::string& error) override {
        if (m_skipping) return true;
        m_file.write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
        return m_file ? true : Unwritable(error);
    }
    bool EndEntry(std::string& error) override {
        if (m_skipping) return true;
        m_file.close();
        // Closing flushes what the stream still buffers, so a full disk may show only at this
        // point.
        return m_file ? true : Unwritable(error);
    }
    size_t Entries() const { return m_entries; }

private:
    bool Unwritable(std::string& error) {
        error = Shown(m_target) + ": cannot write";
        return false;
    }

    fs::path m_folder;
    std::string m_leftOut;
    bool m_skipping = false;
    fs::path m_target;
    std::ofstream m_file;
    size_t m_entries = 0;
};

// The folder was new or empty: whatever is in it now, the extraction wrote.
void RemoveWritten(const fs::path& folder, bool existed) {
    std::error_code ignored;
    // A folder that was there before keeps standing and loses only its contents.
    if (!existed) {
        fs::remove_all(folder, ignored);
        return;
    }
    for (const fs::directory_entry& item : fs::directory_iterator(folder, ignored)) fs::remove_all(item.path(), ignored);
}
}  // namespace

bool ExtractEntries(const std::vector<uint8_t>& archive, const fs::path& folder, size_t& extracted,
                    std::string& error, const std::string& leftOut) {
    std::vector<ArchiveEntry> entries;
    bool existed = false;
    // A refusal here returns without the clean-up. That matters for CheckTarget: RemoveWritten
    // would otherwise delete the files of a folder that was refused for not being empty.
    if (!ReadArchiveEntries(archive, entries, error) || !CheckNames(entries, error) ||
        !CheckTarget(folder, existed, error))
        return false;
    bool written = false;
    {
        FolderWriter writer(folder, leftOut);
        written = ReadArchiveData(archive, writer, error);
        // Taken while the writer still exists; folders count as well as files.
        extracted = writer.Entries();
    }  // the file being written, if any, is closed before it is removed
    if (!written) RemoveWritten(folder, existed);
    return written;
}
