#pragma once
// Copies of Qimbal.exe with another payload, for the failed extractions.
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// The payload archive embedded in exe; empty when it cannot be read.
Bytes ReadPayload(const std::wstring& exe);
// Copies exe to copy and replaces its payload with payload.
bool WriteVariant(const std::wstring& exe, const std::wstring& copy, const Bytes& payload, std::wstring& error);
// Changes the recorded checksum of entry index in both its local and central
// header, so the entry reads back whole but fails its checksum.
bool CorruptEntryChecksum(Bytes& archive, size_t index, std::wstring& error);
