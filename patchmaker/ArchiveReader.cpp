#include "ArchiveReader.h"

#include "MemoryZipIo.h"

#include <unzip.h>

#include <algorithm>

namespace {
const uLong kLongestStoredName = 0xFFFF;  // a ZIP name field holds at most this many bytes
const uint64_t kLargestEntry = 0xFFFFFFFFu;

class Unzip {
public:
    explicit Unzip(const std::vector<uint8_t>& bytes)
        : m_io(bytes.data(), bytes.size()), m_file(unzOpen2_64("payload", m_io.Functions())) {}
    ~Unzip() {
        if (m_file) unzClose(m_file);
    }
    unzFile File() const { return m_file; }

private:
    MemoryZipIo m_io;
    unzFile m_file;
};

bool ReadEntryData(unzFile zip, ArchiveEntry& entry, std::string& error) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        error = entry.name + ": cannot open the entry";
        return false;
    }
    unsigned char buffer[65536];
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        if (entry.data.size() + size_t(read) > kLargestEntry) break;
        entry.data.insert(entry.data.end(), buffer, buffer + read);
    }
    int closed = unzCloseCurrentFile(zip);
    if (read < 0 || closed != UNZ_OK || entry.data.size() != entry.size) {
        error = entry.name + ": damaged (its data does not match its recorded size and checksum)";
        return false;
    }
    return true;
}

bool ReadEntry(unzFile zip, bool withData, ArchiveEntry& entry, std::string& error) {
    unz_file_info64 info;
    std::vector<char> name(kLongestStoredName + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK) {
        error = "an entry's information cannot be read";
        return false;
    }
    entry.name.assign(name.data(), std::min<uLong>(info.size_filename, kLongestStoredName));
    entry.size = info.uncompressed_size;
    entry.crc = uint32_t(info.crc);
    entry.attributes = uint32_t(info.external_fa);
    if (!withData || entry.IsFolder()) return true;
    return ReadEntryData(zip, entry, error);
}
}  // namespace

bool ReadArchiveEntries(const std::vector<uint8_t>& archive, bool withData, std::vector<ArchiveEntry>& entries,
                        std::string& error) {
    Unzip unzip(archive);
    unz_global_info64 global;
    if (!unzip.File() || unzGetGlobalInfo64(unzip.File(), &global) != UNZ_OK) {
        error = "the payload is not a readable ZIP archive";
        return false;
    }
    entries.clear();
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (i > 0 && unzGoToNextFile(unzip.File()) != UNZ_OK) {
            error = "the archive's directory ends early";
            return false;
        }
        ArchiveEntry entry;
        if (!ReadEntry(unzip.File(), withData, entry, error)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}
