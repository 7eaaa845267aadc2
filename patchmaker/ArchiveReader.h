#pragma once
// Reads a payload archive the way the installer walks it: entry by entry in
// archive order, with the attributes it applies, through minizip's unzip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveEntry {
    std::string name;
    uint64_t size = 0;        // unpacked size as recorded
    uint32_t crc = 0;         // CRC-32 as recorded
    uint32_t attributes = 0;  // external attributes; bit 0x10 marks a folder, as the installer reads them

    bool IsFolder() const { return (attributes & 0x10) != 0; }
};

// The entries of archive, without their data. False and the reason when the
// archive or its directory is damaged.
bool ReadArchiveEntries(const std::vector<uint8_t>& archive, std::vector<ArchiveEntry>& entries, std::string& error);

// Where ReadArchiveData hands the entries, and each file entry's bytes as they
// inflate, so that no entry is held whole: StartEntry for every entry, then for
// a file its pieces and EndEntry. Each call returns false, with the reason, to
// stop the read.
class EntryDataSink {
public:
    virtual ~EntryDataSink() = default;
    virtual bool StartEntry(const ArchiveEntry& entry, std::string& error) = 0;
    virtual bool WritePiece(const uint8_t* bytes, size_t count, std::string& error) = 0;
    virtual bool EndEntry(std::string& error) = 0;
};

// Every entry in archive order, folders included, handed to sink. An entry
// whose data does not match its recorded size and checksum stops the read with
// the reason, once its pieces are handed on: EndEntry is then not called for it.
bool ReadArchiveData(const std::vector<uint8_t>& archive, EntryDataSink& sink, std::string& error);
