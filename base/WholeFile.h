#pragma once
// Whole files read into memory and written from it, through the file object,
// for the exporter, the payload writer, qimbal-pack, the tools and the tests.
#include "Bytes.h"
#include "CString.h"

#include <filesystem>
#include <string>

// Reads the file whole; nobody may write to it meanwhile. False, with the
// cause, when it cannot be opened or read in full, or is 4 GiB or larger.
bool ReadWholeFile(const char* path, Bytes& bytes, CStringA& cause);
// Creates or truncates the file and writes the bytes. False, with the cause.
bool WriteWholeFile(const char* path, const Bytes& bytes, CStringA& cause);

// The same for a path in the file system's own form (wide on Windows, so that
// any name opens); the error names the file in UTF-8, then the cause.
bool ReadWholeFile(const std::filesystem::path& path, Bytes& bytes, std::string& error);
bool WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes, std::string& error);

// The same for the tools and the tests, where a failure ends the run: both
// throw std::runtime_error naming the path and the cause.
Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
