#pragma once
// A byte string held in memory: a whole file, an object, a replacement file.
#include <cstdint>
#include <vector>

typedef std::vector<uint8_t> Bytes;
