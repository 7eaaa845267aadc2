#pragma once
// File helpers for the installer's native tests.
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Big-endian uint32 at offset; throws std::out_of_range past the end.
uint32_t ReadBigEndianU32(const Bytes& bytes, size_t offset);

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
// A fresh, empty folder under the system's temporary folder.
std::string MakeTempFolder(const std::string& prefix);
