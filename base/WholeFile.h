#pragma once
// Whole files read into memory and written from it, through the file object,
// for the exporter, the tools and the tests.
#include "Bytes.h"
#include "CString.h"

#include <string>

// Reads the file whole; nobody may write to it meanwhile. False, with the
// cause, when it cannot be opened or read in full, or is 4 GiB or larger.
bool ReadWholeFile(const char* path, Bytes& bytes, CStringA& cause);
// Creates or truncates the file and writes the bytes. False, with the cause.
bool WriteWholeFile(const char* path, const Bytes& bytes, CStringA& cause);

// The same for the tools and the tests, where a failure ends the run: both
// throw std::runtime_error naming the path and the cause.
Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
