/*
 * Builds the payload archive in memory. BuildPayload has the entries planned, WriteArchive then
 * reads each entry's bytes and adds them through minizip in plan order, and the version fields are
 * adjusted once the archive is finished. WritePayload puts the result on disk only after all of
 * this has succeeded, so a refused source leaves archivePath untouched.
 */
#include "PayloadWriter.h"

#include "MemoryZipIo.h"
#include "WholeFile.h"
#include "ZipFixups.h"

#include <zip.h>
#include <zlib.h>

namespace {
const uLong kMadeByVersion20OnDos = 20;  // high byte 0: MS-DOS/FAT
const int kDeflateLevel = 6;             // levels 1, 2, 8 and 9 would set general-purpose flag bits

bool EntryBytes(const PayloadEntry& entry, const PayloadSources& sources, Bytes& bytes, std::string& error) {
    switch (entry.source) {
    case EntrySource::Folder: bytes.clear(); return true;
    case EntrySource::PatchData:
        return ReadWholeFile(sources.patchDataFolder / std::filesystem::u8path(entry.name), bytes, error);
    case EntrySource::Repacker: return ReadWholeFile(sources.repackerPath, bytes, error);
    case EntrySource::Text: bytes.assign(entry.text.begin(), entry.text.end()); return true;
    }
    error = "unknown entry source";
    return false;
}

// A fixed time stamp keeps the archive, and so the installer, reproducible.
zip_fileinfo EntryInfo(const PayloadEntry& entry) {
    // minizip takes the full year and counts months from 0, so this is 1 January 2013, 00:00:00.
    // It uses tmz_date only while dosDate is 0.
    zip_fileinfo info = {};
    info.tmz_date.tm_year = 2013;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = entry.dosAttributes;
    return info;
}

bool AddEntry(zipFile zip, const PayloadEntry& entry, const Bytes& bytes, std::string& error) {
    zip_fileinfo info = EntryInfo(entry);
    bool folder = IsFolderEntry(entry);
    int method = folder ? 0 : Z_DEFLATED;
    int level = folder ? 0 : kDeflateLevel;
    // Negative window bits make zlib write raw deflate data without its own header, as ZIP entries
    // require.
    int result = zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                         level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                         kMadeByVersion20OnDos, 0, 0);
    // An empty file gets an entry without data. The cast keeps the whole length as long as the
    // file is within kLargestEntry, which fits 32 bits.
    if (result == ZIP_OK && !bytes.empty())
        result = zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    if (result == ZIP_OK) result = zipCloseFileInZip(zip);
    if (result != ZIP_OK) {
        error = "cannot add " + entry.name + " to the archive";
        return false;
    }
    return true;
}

bool WriteArchive(const PayloadSources& sources, const std::vector<PayloadEntry>& entries, Bytes& archive,
                  std::string& error) {
    archive.clear();
    MemoryZipIo io(archive);
    zipFile zip = zipOpen2_64("payload", APPEND_STATUS_CREATE, nullptr, io.Functions());
    if (!zip) {
        error = "cannot start the archive";
        return false;
    }
    bool ok = true;
    for (const PayloadEntry& entry : entries) {
        // Declared inside the loop, so one file's bytes are released before the next file is read.
        Bytes bytes;
        if (!EntryBytes(entry, sources, bytes, error) || !AddEntry(zip, entry, bytes, error)) {
            ok = false;
            break;
        }
    }
    // Closed after a failed entry too, to release minizip's handle; the entry's error is then
    // kept, as it names the cause.
    if (zipClose(zip, nullptr) != ZIP_OK && ok) {
        error = "cannot finish the archive";
        ok = false;
    }
    return ok;
}
}  // namespace

bool BuildPayload(const PayloadSources& sources, std::vector<uint8_t>& archive, std::string& error,
                  std::vector<std::string>* notes) {
    std::vector<PayloadEntry> entries;
    if (!PlanPayload(sources, entries, error, notes) || !WriteArchive(sources, entries, archive, error)) return false;
    // minizip records version 2.0 as needed for every entry, so the stored ones are changed
    // afterwards, in the complete archive.
    if (!MarkStoredEntriesVersion10(archive, error)) {
        error = "the payload archive: " + error;
        return false;
    }
    return true;
}

bool WritePayload(const PayloadSources& sources, const std::filesystem::path& archivePath, std::string& error) {
    Bytes archive;
    return BuildPayload(sources, archive, error) && WriteWholeFile(archivePath, archive, error);
}
