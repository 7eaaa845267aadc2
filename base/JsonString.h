#pragma once
// Bytes as a JSON string, for the programs' machine-readable listings.
#include "CString.h"

#include <cstdint>

#include <string>

// Names are bytes; a byte that starts no valid UTF-8 sequence is written as
// the character of the same number.
std::string JsonString(const CStringA& bytes);
// Length of the valid UTF-8 sequence at text[i] of a text of length bytes, or
// 0 when the byte there starts none.
int Utf8SequenceLength(const unsigned char* text, uint64_t i, uint64_t length);
