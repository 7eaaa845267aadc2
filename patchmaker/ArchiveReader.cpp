/*
 * Walks a ZIP archive held in memory through minizip, either listing its entries or streaming
 * their data to a sink. Both public functions go through one loop, which leaves the archive at
 * each entry in turn and calls a visitor; the first false result ends the walk. Data reaches the
 * sink in pieces before its checksum is known, so only the sink's EndEntry call marks an entry as
 * sound.
 */
#include "ArchiveReader.h"

#include "MemoryZipIo.h"

#include <unzip.h>

#include <algorithm>
#include <functional>

namespace {
const uLong kLongestStoredName = 0xFFFF;  // a ZIP name field holds at most this many bytes
const unsigned kPieceSize = 1u << 16;

class Unzip {
public:
    explicit Unzip(const std::vector<uint8_t>& bytes)
        : m_io(bytes.data(), bytes.size()), m_file(unzOpen2_64("payload", m_io.Functions())) {}
    ~Unzip() {
        if (m_file) unzClose(m_file);
    }
    unzFile File() const { return m_file; }

private:
    // Must stay declared before m_file, whose initializer calls m_io.Functions().
    MemoryZipIo m_io;
    unzFile m_file;
};

std::string Damaged(const ArchiveEntry& entry) {
    return entry.name + ": damaged (its data does not match its recorded size and checksum)";
}

// minizip checks the checksum only of an entry read to its recorded end, so
// the count of bytes is checked as well: an entry that ends early is damaged.
bool ReadEntryData(unzFile zip, const ArchiveEntry& entry, EntryDataSink& sink, std::string& error) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        error = entry.name + ": cannot open the entry";
        return false;
    }
    std::vector<uint8_t> piece(kPieceSize);
    uint64_t total = 0;
    int read = 0;
    while ((read = unzReadCurrentFile(zip, piece.data(), kPieceSize)) > 0) {
        total += uint64_t(read);
        // The piece that passes the recorded size is not handed on: with a size of 10, a first
        // piece of 12 bytes stops here and the total fails the check below.
        if (total > entry.size) break;
        if (!sink.WritePiece(piece.data(), size_t(read), error)) {
            unzCloseCurrentFile(zip);
            return false;
        }
    }
    // minizip reports a checksum mismatch from this close, after the sink already has every piece.
    int closed = unzCloseCurrentFile(zip);
    if (read < 0 || closed != UNZ_OK || total != entry.size) {
        error = Damaged(entry);
        return false;
    }
    return sink.EndEntry(error);
}

bool ReadEntryInfo(unzFile zip, ArchiveEntry& entry, std::string& error) {
    unz_file_info64 info;
    std::vector<char> name(kLongestStoredName + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK) {
        error = "an entry's information cannot be read";
        return false;
    }
    // Taken by length, not up to the terminator, so a zero byte inside a name is kept.
    entry.name.assign(name.data(), std::min<uLong>(info.size_filename, kLongestStoredName));
    entry.size = info.uncompressed_size;
    entry.crc = uint32_t(info.crc);
    entry.attributes = uint32_t(info.external_fa);
    return true;
}

// Each entry in turn, handed to visit with the archive at that entry.
bool ForEachEntry(const std::vector<uint8_t>& archive, std::string& error,
                  const std::function<bool(unzFile, const ArchiveEntry&)>& visit) {
    Unzip unzip(archive);
    unz_global_info64 global;
    if (!unzip.File() || unzGetGlobalInfo64(unzip.File(), &global) != UNZ_OK) {
        error = "the payload is not a readable ZIP archive";
        return false;
    }
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        // Opening the archive already stands at the first entry, so only later ones need a step.
        if (i > 0 && unzGoToNextFile(unzip.File()) != UNZ_OK) {
            error = "the archive's directory ends early";
            return false;
        }
        ArchiveEntry entry;
        if (!ReadEntryInfo(unzip.File(), entry, error) || !visit(unzip.File(), entry)) return false;
    }
    return true;
}
}  // namespace

bool ReadArchiveEntries(const std::vector<uint8_t>& archive, std::vector<ArchiveEntry>& entries, std::string& error) {
    // After a failure the list holds the entries read up to then.
    entries.clear();
    return ForEachEntry(archive, error, [&entries](unzFile, const ArchiveEntry& entry) {
        entries.push_back(entry);
        return true;
    });
}

bool ReadArchiveData(const std::vector<uint8_t>& archive, EntryDataSink& sink, std::string& error) {
    return ForEachEntry(archive, error, [&sink, &error](unzFile zip, const ArchiveEntry& entry) {
        if (!sink.StartEntry(entry, error)) return false;
        // A folder gets StartEntry but neither data nor EndEntry.
        return entry.IsFolder() || ReadEntryData(zip, entry, sink, error);
    });
}
