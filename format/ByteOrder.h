#pragma once
// Checked reads and writes of integers in either byte order, over an image:
// the metadata of the later formats is stored in the file's own order.
#include "ImageView.h"

#include <cstdint>

namespace byteorder {
inline bool ReadUnsigned(const ImageView& image, uint64_t offset, uint32_t width, bool bigEndian, uint64_t& value) {
    if (!image.Contains(offset, width)) return false;
    const unsigned char* p = image.At(offset);
    value = 0;
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t byte = bigEndian ? i : width - 1 - i;
        value = value << 8 | p[byte];
    }
    return true;
}

inline void WriteUnsigned(ImageView& image, uint64_t offset, uint32_t width, bool bigEndian, uint64_t value) {
    unsigned char* p = image.MutableAt(offset);
    for (uint32_t i = 0; i < width; ++i) {
        const uint32_t byte = bigEndian ? width - 1 - i : i;
        p[byte] = uint8_t(value >> (8 * i));
    }
}

template <typename T>
bool Read(const ImageView& image, uint64_t offset, bool bigEndian, T& value) {
    uint64_t raw;
    if (!ReadUnsigned(image, offset, sizeof(T), bigEndian, raw)) return false;
    value = static_cast<T>(raw);
    return true;
}
}  // namespace byteorder
