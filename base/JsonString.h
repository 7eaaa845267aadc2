#pragma once
// Bytes as a JSON string, for the programs' machine-readable listings.
#include "CString.h"

#include <cstdint>

#include <string>

// Names are bytes; a byte that starts no valid UTF-8 sequence is written as
// the character of the same number.
std::string JsonString(const CStringA& bytes);
