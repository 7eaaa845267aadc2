#pragma once
// Whole files as bytes for the payload writer and qimbal-pack: false and the
// reason, naming the file, when one cannot be read or written.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);
