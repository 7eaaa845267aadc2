#pragma once
// Reads of a file at a given offset: a plain file object in one positioned
// read, any other through its own Seek and Read, so that a file object that
// stands in for a file (in the tests and the fuzzer) sees every read.
#include "CFile.h"
#include "CString.h"

#include <cstdint>

// Whether the file object is a plain one, which the system may be handed
// directly; a derived one stands in for a file or watches its reads and writes.
bool IsPlainFile(const CFile& file);

// Reads length bytes from offset into out. False, with the cause, when the
// file cannot be read there or ends before the last byte.
bool ReadFileAt(CFile& file, uint64_t offset, uint32_t length, unsigned char* out, CStringA& cause);
