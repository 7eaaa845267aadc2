#pragma once
// Copies of Qimbal.exe with another payload, for the failed extractions.
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// The payload archive embedded in exe; empty when it cannot be read.
Bytes ReadPayload(const std::wstring& exe);
// Copies exe to copy and replaces its payload with payload.
bool WriteVariant(const std::wstring& exe, const std::wstring& copy, const Bytes& payload, std::wstring& error);
// The number of entries in the archive's central directory; 0 when it cannot be walked.
size_t CountEntries(const Bytes& archive);
// The bytes of all entries once extracted.
unsigned long long UncompressedTotal(const Bytes& archive);
// Damages the signature of entry index's central header, so the archive
// cannot be read on at that entry: the first entry's information cannot be
// read, and the move to any later entry fails.
bool BreakCentralHeader(Bytes& archive, size_t index, std::wstring& error);
// Changes the recorded checksum of entry index in both its local and central
// header, so the entry reads back whole but fails its checksum.
bool CorruptEntryChecksum(Bytes& archive, size_t index, std::wstring& error);
