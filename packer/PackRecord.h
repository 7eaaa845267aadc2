#pragma once
// The record of what the last pack wrote, a small hidden text file beside the
// backup ("<asset file>_packed"). It says which files in the asset file's
// place are the pack's own rebuilds (size and CRC-32C of the whole file) and
// which backup they were built from (its size and the CRC-32C of its header
// and metadata). The next pack tells by it its own rebuild from a file that
// another program wrote since. Its last line is the checksum of the lines
// before it: a record damaged in any byte reads as no record at all.
// Where the file system keeps stamps faithfully, each rebuild's line carries
// its stamp too, by which the next pack knows it without reading it.
#include "CString.h"
#include "Crc32c.h"
#include "FileStamp.h"

#include <cstdint>
#include <vector>

// Which backup a rebuild was built from.
struct BackupIdentity {
    uint64_t size = 0;
    uint32_t metadataLength = 0;  // the bytes in front of the objects
    uint32_t metadataCrc32c = 0;
    bool operator==(const BackupIdentity& o) const {
        return size == o.size && metadataLength == o.metadataLength && metadataCrc32c == o.metadataCrc32c;
    }
    bool operator!=(const BackupIdentity& o) const { return !(*this == o); }
};

struct PackRecord {
    // The pack's rebuild first; after it at most one earlier rebuild, which
    // stays in place when the pack is cut short before its rebuild replaces it.
    std::vector<FileChecksum> rebuilds;
    // The file system's stamp of each rebuild, as far as known: stamps[i]
    // is rebuilds[i]'s; one missing or not known is none.
    std::vector<FileStamp> stamps;
    BackupIdentity backup;
};

CStringA FormatPackRecord(const PackRecord& record);
// False when the text is not exactly what FormatPackRecord writes.
bool ParsePackRecord(const CStringA& text, PackRecord& record);

// False, with the cause, when there is no record or it cannot be read or is damaged.
bool ReadPackRecord(const char* path, PackRecord& record, CStringA& cause);
// Written under newPath, flushed to the disk, hidden and moved over path in
// one step: the record in place is always a whole one, old or new.
bool WritePackRecord(const char* path, const char* newPath, const PackRecord& record, CStringA& cause);

// The identity of an asset file as a backup, from its header and metadata.
// False, with the cause, when it cannot be read or parsed.
bool IdentifyBackup(const char* path, BackupIdentity& identity, CStringA& cause);
