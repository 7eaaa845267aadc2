#pragma once
// A bounds-checked view over a byte image. Every read says whether it stayed
// inside the image; offsets are checked in 64-bit arithmetic so no sum wraps.
// A view also carries the byte order its fields are stored in (an object of a
// big-endian serialized file stores its integers big-end first): ReadU32 and
// WriteU32 follow it, the ...LE and ...BE forms name a fixed order.
#include <cstddef>
#include <cstdint>

class ImageView {
public:
    ImageView() : m_data(nullptr), m_size(0) {}
    ImageView(unsigned char* data, uint64_t size) : m_data(data), m_size(size) {}

    uint64_t Size() const { return m_size; }
    bool Contains(uint64_t offset, uint64_t length) const {
        return offset <= m_size && length <= m_size - offset;
    }
    const unsigned char* At(uint64_t offset) const { return m_data + offset; }
    unsigned char* MutableAt(uint64_t offset) { return m_data + offset; }
    // The length bytes from offset as a view of their own, whose offsets
    // count from there; false when they do not all lie inside this one.
    bool Part(uint64_t offset, uint64_t length, ImageView& part) const {
        if (!Contains(offset, length)) return false;
        part = ImageView(m_data + offset, length);
        part.m_bigEndian = m_bigEndian;
        return true;
    }

    // The same bytes, their fields read in the given order.
    ImageView InOrder(bool bigEndian) const {
        ImageView view = *this;
        view.m_bigEndian = bigEndian;
        return view;
    }
    bool BigEndian() const { return m_bigEndian; }
    bool ReadU32(uint64_t offset, uint32_t& value) const {
        return m_bigEndian ? ReadU32BE(offset, value) : ReadU32LE(offset, value);
    }
    bool ReadI32(uint64_t offset, int32_t& value) const {
        uint32_t u;
        if (!ReadU32(offset, u)) return false;
        value = static_cast<int32_t>(u);
        return true;
    }
    bool ReadU64(uint64_t offset, uint64_t& value) const {
        uint32_t first, second;
        if (!ReadU32(offset, first) || !ReadU32(offset + 4, second)) return false;
        value = m_bigEndian ? uint64_t(first) << 32 | second : uint64_t(second) << 32 | first;
        return true;
    }
    void WriteU32(uint64_t offset, uint32_t value) {
        if (m_bigEndian) WriteU32BE(offset, value);
        else WriteU32LE(offset, value);
    }

    bool ReadU32LE(uint64_t offset, uint32_t& value) const {
        if (!Contains(offset, 4)) return false;
        const unsigned char* p = m_data + offset;
        value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        return true;
    }
    bool ReadI32LE(uint64_t offset, int32_t& value) const {
        uint32_t u;
        if (!ReadU32LE(offset, u)) return false;
        value = static_cast<int32_t>(u);
        return true;
    }
    bool ReadU32BE(uint64_t offset, uint32_t& value) const {
        if (!Contains(offset, 4)) return false;
        const unsigned char* p = m_data + offset;
        value = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        return true;
    }
    bool ReadU16BE(uint64_t offset, uint16_t& value) const {
        if (!Contains(offset, 2)) return false;
        value = uint16_t(uint16_t(m_data[offset]) << 8 | uint16_t(m_data[offset + 1]));
        return true;
    }
    bool ReadU64BE(uint64_t offset, uint64_t& value) const {
        uint32_t high, low;
        if (!ReadU32BE(offset, high) || !ReadU32BE(offset + 4, low)) return false;
        value = uint64_t(high) << 32 | low;
        return true;
    }
    bool ReadU16LE(uint64_t offset, uint16_t& value) const {
        if (!Contains(offset, 2)) return false;
        value = uint16_t(uint16_t(m_data[offset]) | uint16_t(m_data[offset + 1]) << 8);
        return true;
    }
    bool ReadI16LE(uint64_t offset, int16_t& value) const {
        if (!Contains(offset, 2)) return false;
        value = static_cast<int16_t>(uint16_t(m_data[offset]) | uint16_t(m_data[offset + 1]) << 8);
        return true;
    }
    // Length of the NUL-terminated string at offset, without its zero byte.
    bool FindNul(uint64_t offset, uint64_t& length) const {
        for (uint64_t i = offset; i < m_size; ++i)
            if (m_data[i] == 0) { length = i - offset; return true; }
        return false;
    }

    void WriteU16LE(uint64_t offset, uint16_t value) {
        m_data[offset] = uint8_t(value);
        m_data[offset + 1] = uint8_t(value >> 8);
    }
    void WriteU32LE(uint64_t offset, uint32_t value) {
        unsigned char* p = m_data + offset;
        p[0] = uint8_t(value); p[1] = uint8_t(value >> 8); p[2] = uint8_t(value >> 16); p[3] = uint8_t(value >> 24);
    }
    void WriteU32BE(uint64_t offset, uint32_t value) {
        unsigned char* p = m_data + offset;
        p[0] = uint8_t(value >> 24); p[1] = uint8_t(value >> 16); p[2] = uint8_t(value >> 8); p[3] = uint8_t(value);
    }

private:
    unsigned char* m_data;
    uint64_t m_size;
    bool m_bigEndian = false;
};
