#pragma once
// Reads a payload archive the way the installer walks it: entry by entry in
// archive order, with the attributes it applies, through minizip's unzip.
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveEntry {
    std::string name;
    uint64_t size = 0;        // unpacked size as recorded
    uint32_t crc = 0;         // CRC-32 as recorded
    uint32_t attributes = 0;  // external attributes; bit 0x10 marks a folder, as the installer reads them
    std::vector<uint8_t> data;

    bool IsFolder() const { return (attributes & 0x10) != 0; }
};

// The entries of archive, with their data when withData (checked against the
// recorded checksums). False and the reason when the archive or an entry is damaged.
bool ReadArchiveEntries(const std::vector<uint8_t>& archive, bool withData, std::vector<ArchiveEntry>& entries,
                        std::string& error);
