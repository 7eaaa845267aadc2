#pragma once
// Reads of a file at a given offset, through the file object's own Seek and
// Read, so that a file object that stands in for a file (in the tests and the
// fuzzer) is read the same way as a file on disk.
#include "CFile.h"
#include "CString.h"

#include <cstdint>

// Reads length bytes from offset into out. False, with the cause, when the
// file cannot be read there or ends before the last byte.
bool ReadFileAt(CFile& file, uint64_t offset, uint32_t length, unsigned char* out, CStringA& cause);
