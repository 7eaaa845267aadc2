#pragma once
// LZMA compression in the classic "LZMA alone" framing: 5 property bytes, the
// uncompressed size as a little-endian uint64, then the compressed data.
#include <cstddef>
#include <cstdint>
#include <vector>

typedef std::vector<uint8_t> Bytes;

enum : size_t {
    kLzmaAloneSizeOffset = 5,   // after the property bytes
    kLzmaAloneHeaderSize = 13,
};

// data compressed with the real size recorded and no end marker, the form the
// engine writes. Throws std::runtime_error with the reason when the compressor fails.
Bytes CompressLzmaAlone(const Bytes& data);
