#pragma once
// Writes one file of a demo game folder, making its folders first; every
// example game writes its files this way.
#include "Bytes.h"

#include <filesystem>
#include <string>

// False with the error naming the folder or the file and the cause.
bool WriteGameFile(const std::filesystem::path& path, const Bytes& bytes, std::string& error);
